// The generic rules of + - * / and the comparisons on numbers, texts and
// wide texts.
#include <cmath>
#include <cstring>
#include "platform/numtext.h"
#include "platform/text.h"
#include "vm/operators.h"

namespace zal {

// The 8-bit text of an operand in place: its own bytes, or a number's
// text written into buf (at least 352 bytes).
static std::string_view narrow_operand(const Cell& c, char* buf) {
    // A text is viewed up to its NUL with no copy. A number is written into buf, and
    // number_to_text returns its length.
    if (c.data) return static_cast<const char*>(c.data);
    return {buf, static_cast<size_t>(number_to_text(c.number, buf))};
}

// Two 8-bit texts are joined straight into the result, one copy each.
static void push_joined(const Cell& left, const Cell& right) {
    // When either operand is wide, both are converted and joined as wide texts.
    if (cell_is_wide(left) || cell_is_wide(right)) {
        push_new_wide(cell_wide_text(left) + cell_wide_text(right));
        return;
    }
    // Numbers are written into these stack buffers, so only the result is allocated.
    char left_buf[352], right_buf[352];
    std::string_view a = narrow_operand(left, left_buf), b = narrow_operand(right, right_buf);
    // When no temporary text can be made, the number 0 is pushed.
    char* joined = new_temp_text(a.size() + b.size());
    if (!joined) {
        push_number(0);
        return;
    }
    std::memcpy(joined, a.data(), a.size());
    std::memcpy(joined + a.size(), b.data(), b.size());
    push_cell(0, joined, nullptr, nullptr, 0);
}

static void apply_add(const Cell& l, const Cell& r) {
    // Numeric texts are added as numbers: "2" + 3 gives 5, while "a" + 3 gives "a3".
    if (cell_is_numeric(l) && cell_is_numeric(r)) {
        push_number(cell_value_number(l, nullptr) + cell_value_number(r, nullptr));
        return;
    }
    push_joined(l, r);
}

// Every occurrence of what is removed, searching again from the start.
template <class S>
static S remove_all(S text, const S& what) {
    // An empty search text would match forever, so the text is returned unchanged.
    if (what.empty()) return text;
    // Searching again from the start also removes matches that a removal creates. For example,
    // "aabb" minus "ab" first leaves "ab", which is removed as well, giving "".
    for (size_t at; (at = text.find(what)) != S::npos;) text.erase(at, what.size());
    return text;
}

template <class S>
static S cut_tail(S text, double count) {
    // A count of zero or less, or NaN, keeps the text. A fractional count is truncated: "hello"
    // minus 2.7 gives "hel".
    if (!(count > 0)) return text;
    if (count >= static_cast<double>(text.size())) return S();
    text.resize(text.size() - static_cast<size_t>(count));
    return text;
}

static void apply_sub(const Cell& l, const Cell& r) {
    // A text minus a number cuts characters from its end. A text minus a text removes every
    // occurrence of the right one.
    if (cell_is_text(l) && !cell_is_text(r)) {
        if (cell_is_wide(l)) push_new_wide(cut_tail(cell_wide_text(l), r.number));
        else push_new_text(cut_tail(cell_narrow_text(l), r.number));
        return;
    }
    if (cell_is_text(l) && cell_is_text(r)) {
        if (cell_is_wide(l) || cell_is_wide(r)) push_new_wide(remove_all(cell_wide_text(l), cell_wide_text(r)));
        else push_new_text(remove_all(cell_narrow_text(l), cell_narrow_text(r)));
        return;
    }
    // Covers a number minus a number or a number minus a text. Texts are converted, and a
    // non-numeric text sets vm.not_a_number.
    push_number(cell_value_number(l, nullptr) - cell_value_number(r, nullptr));
}

template <class S>
static S repeat(const S& text, double count) {
    S out;
    // A count below 1, or NaN, gives an empty text. A fraction is truncated: "ab" times 2.9 gives
    // "abab".
    if (!(count >= 1)) return out;
    long n = static_cast<long>(count);
    out.reserve(text.size() * static_cast<size_t>(n));
    for (long i = 0; i < n; ++i) out += text;
    return out;
}

static void apply_mul(const Cell& l, const Cell& r) {
    // Exactly one operand is a text, and the count comes straight from the number operand. Two
    // texts are multiplied as numbers.
    if (cell_is_text(l) != cell_is_text(r)) {
        const Cell& text = cell_is_text(l) ? l : r;
        double count = cell_is_text(l) ? r.number : l.number;
        if (cell_is_wide(text)) push_new_wide(repeat(cell_wide_text(text), count));
        else push_new_text(repeat(cell_narrow_text(text), count));
        return;
    }
    push_number(cell_value_number(l, nullptr) * cell_value_number(r, nullptr));
}

template <class S, class Push>
static void split_pieces(const S& text, long pieces, Push push) {
    // The piece size is computed in single precision.
    float size_f = std::ceil(static_cast<float>(text.size()) / static_cast<float>(pieces));
    // The size is the rounded-up share of each piece. For example, "abcdefg" divided by 3 gives a
    // size of 3 and the pieces "abc", "def" and "g".
    size_t size = static_cast<size_t>(size_f);
    size_t at = 0;
    for (long i = 0; i < pieces; ++i) {
        // Pieces past the end of the text are pushed empty: "ab" divided by 3 gives "a", "b" and
        // "".
        size_t take = at < text.size() ? std::min(size, text.size() - at) : 0;
        push(text.substr(std::min(at, text.size()), take));
        at += take;
    }
}

static void apply_div(const Cell& l, const Cell& r) {
    if (cell_is_text(l) && !cell_is_text(r)) {
        // A count below 1, or NaN, pushes nothing at all. Counts above 1e6 are capped at one
        // million pieces.
        if (!(r.number >= 1)) return;
        long pieces = r.number > 1e6 ? 1000000 : static_cast<long>(r.number);
        if (cell_is_wide(l))
            split_pieces(cell_wide_text(l), pieces, [](const std::u16string& s) { push_new_wide(s); });
        else
            split_pieces(cell_narrow_text(l), pieces, [](const std::string& s) { push_new_text(s); });
        return;
    }
    // Covers a number divided by anything, and a text divided by a text, both done as numbers.
    push_number(cell_value_number(l, nullptr) / cell_value_number(r, nullptr));
}

static bool compare_numbers(BinaryOp op, double a, double b) {
    switch (op) {
    case BinaryOp::Eq: return a == b;
    case BinaryOp::Ne: return a != b;
    case BinaryOp::Lt: return a < b;
    case BinaryOp::Gt: return a > b;
    case BinaryOp::Le: return a <= b;
    case BinaryOp::Ge: return a >= b;
    default: return false;
    }
}

// Compares the -1, 0 or 1 order with 0, so Lt holds exactly when the order is -1.
static bool compare_order(BinaryOp op, int order) {
    return compare_numbers(op, static_cast<double>(order), 0.0);
}

// Wide texts are compared by UTF-16 code units. Two 8-bit texts are compared bytewise with strcmp.
static int text_order(const Cell& l, const Cell& r) {
    if (cell_is_wide(l) || cell_is_wide(r)) {
        std::u16string a = cell_wide_text(l), b = cell_wide_text(r);
        return a < b ? -1 : (a == b ? 0 : 1);
    }
    // Both data pointers are non-null here, because compare_values calls this only for two texts.
    int c = std::strcmp(static_cast<const char*>(l.data), static_cast<const char*>(r.data));
    return c < 0 ? -1 : (c == 0 ? 0 : 1);
}

static bool compare_values(BinaryOp op, const Cell& l, const Cell& r) {
    if (!cell_is_text(l) && !cell_is_text(r)) return compare_numbers(op, l.number, r.number);
    if (cell_is_text(l) && cell_is_text(r)) return compare_order(op, text_order(l, r));
    // Text against number: a non-numeric text is never equal nor ordered.
    bool nan = false;
    double a = cell_value_number(l, &nan);
    bool nan_right = false;
    double b = cell_value_number(r, &nan_right);
    // When a text is non-numeric only Ne holds: "abc" == 0 is false and "abc" != 0 is true.
    if (nan || nan_right) return op == BinaryOp::Ne;
    return compare_numbers(op, a, b);
}

bool cells_equal(const Cell* left, const Cell* right) { return compare_values(BinaryOp::Eq, *left, *right); }

// Operator codes the matrix engine knows the operators by.
static int matrix_code(BinaryOp op) {
    switch (op) {
    case BinaryOp::Add: return '+';
    case BinaryOp::Sub: return '-';
    case BinaryOp::Mul: return '*';
    case BinaryOp::Div: return '/';
    case BinaryOp::Eq: return '=';
    case BinaryOp::Ne: return '!';
    case BinaryOp::Lt: return '<';
    case BinaryOp::Gt: return '>';
    // These match the codes that op_le and op_ge pass for the same operators.
    case BinaryOp::Le: return ',';
    case BinaryOp::Ge: return '.';
    }
    return 0;
}

void apply_compare_loose(BinaryOp op, const Cell& left, double right) {
    // Only a matrix on the left is offered to the engine. The right side is given as a bare number
    // cell.
    if (left.flags & CF_MATRIX) {
        Cell r{};
        r.number = right;
        if (offer_matrix(matrix_code(op), left, r)) return;
    }
    // No not-a-number test is made here, though cell_value_number still sets vm.not_a_number.
    double a = cell_is_text(left) ? cell_value_number(left, nullptr) : left.number;
    push_bool(compare_numbers(op, a, right));
}

void apply_binary(BinaryOp op, const Cell& left, const Cell& right) {
    // When the matrix engine declines, matrix cells fall through to the generic rules.
    if (((left.flags | right.flags) & CF_MATRIX) && offer_matrix(matrix_code(op), left, right)) return;
    switch (op) {
    case BinaryOp::Add: apply_add(left, right); break;
    case BinaryOp::Sub: apply_sub(left, right); break;
    case BinaryOp::Mul: apply_mul(left, right); break;
    case BinaryOp::Div: apply_div(left, right); break;
    // Comparisons push 1 or 0.
    default: push_bool(compare_values(op, left, right)); break;
    }
}

}  // namespace zal
