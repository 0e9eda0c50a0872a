/*
 * Applies a binary operator to matrix operands item by item and pushes the resulting matrix.
 * matrix_operator checks the operator code and that at least one cell is a matrix. It then picks
 * combine_matrices for two matrices or combine_with_scalar for a matrix and a scalar. Both send
 * every pair of items through combine, which recurses into nested matrices with a depth counter
 * and computes plain pairs itself. The finished block is registered with add_temporary and pushed
 * as a matrix cell.
 */
#include "core/matrix_operators.h"

#include <cstring>
#include <string>

#include "core/matrix_buffer.h"
#include "platform/arena.h"
#include "platform/numtext.h"

namespace zal {

namespace {

// Nesting limit: a pair that involves a matrix at this depth becomes the number 0 instead of
// recursing further.
constexpr int kMaxDepth = 64;

// Accepts exactly the codes numeric_rule handles; for any other code matrix_operator returns false
// before touching the stack.
bool known_code(int op) {
    switch (op) {
    case '+': case '-': case '*': case '/': case '=': case '!': case '<': case '>': case ',': case '.':
    case '|': case '&': case 'a': case 'o': case '^': case 'l': case 'r': case 'L': case 'R':
        return true;
    default:
        return false;
    }
}

// Text is copied into a std::string so text_to_number gets a zero-terminated string.
double item_number(const MatrixItem& i) {
    if (i.tag != MT_TEXT) return i.number;
    std::string text(i.text);
    return text_to_number(text.c_str());
}

// Numbers always count as numeric; '+' uses this to choose between addition and concatenation.
bool numeric(const MatrixItem& i) {
    if (i.tag != MT_TEXT) return true;
    std::string text(i.text);
    return is_numeric_text(text.c_str());
}

std::string item_text(const MatrixItem& i) { return i.tag == MT_TEXT ? std::string(i.text) : number_to_text(i.number); }

// Comparisons and the 'a'/'o' logic give 1 or 0. Bitwise codes work on 32-bit integers. 'l' and
// 'L' both shift left unsigned, 'r' shifts right as unsigned and 'R' as signed, and each result is
// converted back to double. Division follows double rules, so 1 / 0 gives infinity.
double numeric_rule(int op, double a, double b) {
    auto shift = [](double count) { return to_int64(count); };
    switch (op) {
    case '+': return a + b;
    case '-': return a - b;
    case '*': return a * b;
    case '/': return a / b;
    case '=': return a == b;
    case '!': return a != b;
    case '<': return a < b;
    case '>': return a > b;
    case ',': return a <= b;
    case '.': return a >= b;
    case 'a': return a != 0 && b != 0;
    case 'o': return a != 0 || b != 0;
    case '|': return to_int32(a) | to_int32(b);
    case '&': return to_int32(a) & to_int32(b);
    case '^': return to_int32(a) ^ to_int32(b);
    case 'l':
    case 'L': return static_cast<uint32_t>(shift_left(to_uint32(a), shift(b)));
    case 'r': return static_cast<uint32_t>(shift_right_logical(to_uint32(a), shift(b)));
    case 'R': return static_cast<int32_t>(shift_right_arith(to_int32(a), shift(b)));
    default: return 0;
    }
}

// Declared ahead because combine and the two matrix helpers call each other.
void combine(int op, const MatrixItem& a, const MatrixItem& b, MatrixBuilder& out, int depth);

// Item by item up to the longer length; missing items are the number 0.
MatrixBuilder combine_matrices(int op, const MatrixView& a, const MatrixView& b, int depth) {
    MatrixBuilder out;
    // With 3 items in a and 1 in b, n is 3, and items 1 and 2 of a pair with the filler below.
    size_t n = a.count() > b.count() ? a.count() : b.count();
    // A default item is the filler for the shorter side.
    MatrixItem zero;
    for (size_t i = 0; i < n; ++i)
        combine(op, i < a.count() ? matrix_item(a, i) : zero, i < b.count() ? matrix_item(b, i) : zero, out, depth);
    return out;
}

// Every item with the scalar, each on the side it was written.
MatrixBuilder combine_with_scalar(int op, const MatrixView& m, const MatrixItem& scalar, bool scalar_left,
                                  int depth) {
    MatrixBuilder out;
    for (size_t i = 0; i < m.count(); ++i) {
        MatrixItem item = matrix_item(m, i);
        // The scalar keeps its written side, so for "10 - m" each result is 10 minus the item, not
        // the reverse.
        if (scalar_left) combine(op, scalar, item, out, depth);
        else combine(op, item, scalar, out, depth);
    }
    return out;
}

void combine(int op, const MatrixItem& a, const MatrixItem& b, MatrixBuilder& out, int depth) {
    bool am = a.tag == MT_MATRIX, bm = b.tag == MT_MATRIX;
    // The cap applies only when a nested matrix would be entered; two plain items are always
    // combined.
    if ((am || bm) && depth >= kMaxDepth) return out.add_number(0);
    // Each nested pair becomes one nested matrix item in out, built one level deeper.
    if (am && bm) return out.add_built(combine_matrices(op, a.matrix, b.matrix, depth + 1));
    if (am) return out.add_built(combine_with_scalar(op, a.matrix, b, false, depth + 1));
    if (bm) return out.add_built(combine_with_scalar(op, b.matrix, a, true, depth + 1));
    // For example, text "3" + 4 gives the number 7, while "ab" + 4 gives the text "ab" followed by
    // number_to_text(4).
    if (op == '+') {
        if (numeric(a) && numeric(b)) return out.add_number(item_number(a) + item_number(b));
        return out.add_text(item_text(a) + item_text(b));
    }
    // Other operators leave a text item as it is.
    if (a.tag == MT_TEXT) return out.add_item(a);
    // For example, "x" - 5 gives "x" and 5 - "x" gives "x"; numeric_rule then only ever sees two
    // numbers.
    if (b.tag == MT_TEXT) return out.add_item(b);
    out.add_number(numeric_rule(op, a.number, b.number));
}

// A cell with data counts as text, and a null text becomes an empty one; any other cell gives its
// number.
MatrixItem scalar_of(const Cell& c) {
    MatrixItem item;
    if (c.data) {
        item.tag = MT_TEXT;
        const char* text = cell_text(&c);
        item.text = text ? text : "";
    } else {
        item.number = c.number;
    }
    return item;
}

}  // namespace

// When neither cell is a matrix it returns false so the caller handles the operator itself. When
// finish yields no block, a plain cell holding 0 is pushed and the function still returns true.
bool matrix_operator(int op, Cell* left, Cell* right) {
    if (!known_code(op)) return false;
    bool lm = left->flags & CF_MATRIX, rm = right->flags & CF_MATRIX;
    if (!lm && !rm) return false;
    MatrixBuilder result;
    if (lm && rm) result = combine_matrices(op, matrix_view(left->data), matrix_view(right->data), 0);
    else if (lm) result = combine_with_scalar(op, matrix_view(left->data), scalar_of(*right), false, 0);
    else result = combine_with_scalar(op, matrix_view(right->data), scalar_of(*left), true, 0);
    void* block = result.finish(vm.app->heap);
    if (block) add_temporary(vm.app, block);
    push_cell(0, block, nullptr, nullptr, block ? uint32_t{CF_MATRIX} : 0u);
    return true;
}

}  // namespace zal
