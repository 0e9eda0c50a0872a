// Operators of the language on cell values: the generic rules that the
// operator built-ins and the fused operator nodes share.
#pragma once
#include <string>
#include <string_view>
#include "platform/numtext.h"
#include "vm/machine.h"

namespace zal {

enum class BinaryOp { Add, Sub, Mul, Div, Eq, Ne, Lt, Gt, Le, Ge };

// Applies a generic binary operator to two values and pushes the result
// (the division of a text may push several cells). The values are copies:
// the popped cells may be reused by the push.
void apply_binary(BinaryOp op, const Cell& left, const Cell& right);
// The suffix-2 comparison: a text operand converts with no not-a-number
// test (a non-numeric text compares as 0).
void apply_compare_loose(BinaryOp op, const Cell& left, double right);
// == on two values (case tests).
bool cells_equal(const Cell* left, const Cell* right);

// Operand helpers.
inline bool cell_is_text(const Cell& c) { return c.data != nullptr; }
inline bool cell_is_wide(const Cell& c) { return c.data && (c.flags & CF_WIDE); }
std::string cell_narrow_text(const Cell& c);       // number -> its text form
std::u16string cell_wide_text(const Cell& c);
// Number of a value; *not_a_number tells whether a text was non-numeric.
double cell_value_number(const Cell& c, bool* not_a_number);
bool cell_is_numeric(const Cell& c);

// Push a new text as a temporary of the current call depth.
Cell* push_new_text(std::string_view text);
Cell* push_new_wide(std::u16string_view text);
inline Cell* push_bool(bool b) { return push_number(b ? 1 : 0); }

// MOD and DIV on two numbers: 32-bit truncating division; a divisor of 0
// gives 0, and so does x MOD -1 (which would trap for the smallest x).
inline int32_t int32_operand(double a) {
    return a > -2147483649.0 && a < 2147483648.0 ? static_cast<int32_t>(a) : to_int32(a);
}
inline double mod_numbers(double a, double b) {
    int32_t d = int32_operand(b);
    return d == 0 || d == -1 ? 0.0 : static_cast<double>(int32_operand(a) % d);
}
inline double intdiv_numbers(double a, double b) {
    int64_t d = int32_operand(b);
    return d == 0 ? 0.0 : static_cast<double>(static_cast<int64_t>(int32_operand(a)) / d);
}

// Matrix values are offered to the matrix engine first.
bool offer_matrix(int op_code, const Cell& left, const Cell& right);

}  // namespace zal
