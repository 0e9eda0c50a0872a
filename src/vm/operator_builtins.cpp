// The operator built-ins: each pops its operands (right first) and pushes
// one result.
#include "platform/arena.h"
#include "platform/numtext.h"
#include "vm/operator_builtins.h"
#include "vm/operators.h"

namespace zal {

namespace {

// Both operands are held by value, so a later push that reuses the popped stack cells cannot
// change them.
struct Operands {
    Cell left, right;
};

// The right operand is on top, so it is popped first and the left one second.
Operands pop_two() {
    Operands o;
    o.right = *pop_cell();
    o.left = *pop_cell();
    return o;
}

// Number on number, read in place: the shortest path. False when either
// operand is a text or a matrix.
template <BinaryOp op>
inline bool numbers_in_place() {
    // Works on the stack cells in place, so the fast path neither copies nor converts anything.
    Cell* right = vm.app->stack_top;
    // When the top cell has no cell below it, the left operand is read from the top cell as well.
    Cell* left = right->down ? right->down : right;
    // A non-null data pointer marks a text. A matrix flag on either operand also leaves the work
    // to the slow path.
    if (left->data || right->data || ((left->flags | right->flags) & CF_MATRIX)) return false;
    // The numbers are read before the pops, so the result does not depend on the cells once they
    // are popped.
    double a = left->number, b = right->number;
    pop_cell();
    pop_cell();
    // `op` is a template argument, so each routine keeps only its own case. Comparisons push 1 or
    // 0.
    switch (op) {
    case BinaryOp::Add: push_number(a + b); break;
    case BinaryOp::Sub: push_number(a - b); break;
    case BinaryOp::Mul: push_number(a * b); break;
    case BinaryOp::Div: push_number(a / b); break;
    case BinaryOp::Eq: push_bool(a == b); break;
    case BinaryOp::Ne: push_bool(a != b); break;
    case BinaryOp::Lt: push_bool(a < b); break;
    case BinaryOp::Gt: push_bool(a > b); break;
    case BinaryOp::Le: push_bool(a <= b); break;
    case BinaryOp::Ge: push_bool(a >= b); break;
    }
    return true;
}

// `code` is the operator code handed to the matrix engine. These are the same character codes that
// matrix_code uses, for example 43 for '+'.
template <BinaryOp op, int code>
void generic_binary(Node*) {
    if (numbers_in_place<op>()) return;
    // From here on the operands are copies, so the cells they came from may be reused by the push.
    Operands o = pop_two();
    // Two bare numbers reach this point only when a matrix flag is set. Arithmetic is still done
    // directly without asking the matrix engine, while comparisons go on to offer_matrix.
    if (!o.left.data && !o.right.data) {
        double a = o.left.number, b = o.right.number;
        switch (op) {
        case BinaryOp::Add: push_number(a + b); return;
        case BinaryOp::Sub: push_number(a - b); return;
        case BinaryOp::Mul: push_number(a * b); return;
        case BinaryOp::Div: push_number(a / b); return;
        default: break;
        }
    }
    // The matrix engine takes the operation when it returns true. Otherwise the generic text and
    // number rules apply.
    if (offer_matrix(code, o.left, o.right)) return;
    apply_binary(op, o.left, o.right);
}

// A text operand is converted to a number, which also sets vm.not_a_number.
double num(const Cell& c) { return cell_value_number(c, nullptr); }

// `f` takes and returns doubles. It has the same fast path as numbers_in_place, and text operands
// go through num, so a non-numeric text still yields a number.
template <int code, class F>
void integer_binary(F f) {
    Cell* right = vm.app->stack_top;
    Cell* left = right->down ? right->down : right;
    if (!left->data && !right->data && !((left->flags | right->flags) & CF_MATRIX)) {
        double a = left->number, b = right->number;
        pop_cell();
        pop_cell();
        push_number(f(a, b));
        return;
    }
    // Reached for texts or matrices. A matrix the engine declines is read as a number like any
    // other cell.
    Operands o = pop_two();
    if (offer_matrix(code, o.left, o.right)) return;
    push_number(f(num(o.left), num(o.right)));
}

}  // namespace

// The second template argument is the code the matrix engine knows the operator by.
void op_add(Node* n) { generic_binary<BinaryOp::Add, 43>(n); }
void op_sub(Node* n) { generic_binary<BinaryOp::Sub, 45>(n); }
void op_mul(Node* n) { generic_binary<BinaryOp::Mul, 42>(n); }
void op_div(Node* n) { generic_binary<BinaryOp::Div, 47>(n); }
void op_eq(Node* n) { generic_binary<BinaryOp::Eq, 61>(n); }
void op_ne(Node* n) { generic_binary<BinaryOp::Ne, 33>(n); }
void op_lt(Node* n) { generic_binary<BinaryOp::Lt, 60>(n); }
void op_gt(Node* n) { generic_binary<BinaryOp::Gt, 62>(n); }
void op_le(Node* n) { generic_binary<BinaryOp::Le, 44>(n); }
void op_ge(Node* n) { generic_binary<BinaryOp::Ge, 46>(n); }

// Always joins the operands as texts, numbers in their text form, even when both are numeric. The
// result is wide when either operand is wide.
void op_percent(Node*) {
    Operands o = pop_two();
    if (cell_is_wide(o.left) || cell_is_wide(o.right)) push_new_wide(cell_wide_text(o.left) + cell_wide_text(o.right));
    else push_new_text(cell_narrow_text(o.left) + cell_narrow_text(o.right));
}

void op_concat(Node*) {
    // The operands are all the cells above the released save mark.
    Cell* mark = release_save_mark();
    int count = cells_above(mark);
    bool wide = false;
    // A first pass decides the width, so every operand is joined in the same form. The `c &&` test
    // stops at the end of the chain.
    for (Cell* c = mark->up; c && count-- > 0; c = c->up) wide = wide || cell_is_wide(*c);
    // The count is taken again because the first loop used it up.
    count = cells_above(mark);
    std::string narrow;
    std::u16string wtext;
    for (Cell* c = mark->up; c && count-- > 0; c = c->up) {
        if (wide) wtext += cell_wide_text(*c); else narrow += cell_narrow_text(*c);
    }
    // Drops every operand at once before the result is pushed.
    vm.app->stack_top = mark;
    if (wide) push_new_wide(wtext); else push_new_text(narrow);
}

// Both truncate to 32 bits. For example, 7 DIV 2 gives 3, and -7 MOD 2 gives -1, because % keeps
// the sign of the dividend.
void op_intdiv(Node*) { integer_binary<0>(intdiv_numbers); }
void op_mod(Node*) { integer_binary<0>(mod_numbers); }

// Both operands have already been evaluated. The result is 1 or 0.
void op_and(Node*) { integer_binary<97>([](double a, double b) { return (a != 0 && b != 0) ? 1.0 : 0.0; }); }
void op_or(Node*) { integer_binary<111>([](double a, double b) { return (a != 0 || b != 0) ? 1.0 : 0.0; }); }
// The operands are taken as 64-bit integers through to_int64, and the result is turned back into a
// double.
void op_xor(Node*) {
    integer_binary<94>([](double a, double b) { return static_cast<double>(to_int64(a) ^ to_int64(b)); });
}
void op_bitand(Node*) {
    integer_binary<38>([](double a, double b) { return static_cast<double>(to_int64(a) & to_int64(b)); });
}
void op_bitor(Node*) {
    integer_binary<124>([](double a, double b) { return static_cast<double>(to_int64(a) | to_int64(b)); });
}

// The value is shifted as unsigned 64 bits and read back as signed. The count goes through
// to_int32.
static double shl(double a, double b) {
    return static_cast<double>(static_cast<int64_t>(shift_left(static_cast<uint64_t>(to_int64(a)), to_int32(b))));
}
// The right shift keeps the sign of the value.
static double shr(double a, double b) { return static_cast<double>(shift_right_arith(to_int64(a), to_int32(b))); }

// SHL and ASL share one routine, as do SHR and ASR. Only the matrix code differs between them.
void op_shl(Node*) { integer_binary<108>(shl); }
void op_shr(Node*) { integer_binary<114>(shr); }
void op_asl(Node*) { integer_binary<76>(shl); }
void op_asr(Node*) { integer_binary<82>(shr); }

// The operand is tested as an integer through to_int64, not as a double.
void op_not(Node*) {
    Cell c = *pop_cell();
    push_bool(to_int64(num(c)) == 0);
}

// Inverts 32 bits and reads them back as signed, so 0 gives -1.
void op_complement(Node*) {
    Cell c = *pop_cell();
    push_number(static_cast<double>(static_cast<int32_t>(~to_uint32(num(c)))));
}

// Only the data pointer is tested, so any bare number gives 1.
void op_isnull(Node*) {
    Cell c = *pop_cell();
    push_bool(c.data == nullptr);
}

// Gives 1 only when there is at least one operand and every operand is numeric. With no operands
// it gives 0.
void op_validint(Node*) {
    Cell* mark = release_save_mark();
    int count = cells_above(mark);
    bool all = count > 0;
    for (Cell* c = mark->up; c && count-- > 0; c = c->up) all = all && cell_is_numeric(*c);
    // The operands are dropped before the result is pushed.
    vm.app->stack_top = mark;
    push_bool(all);
}

// The value becomes a bare data pointer; a number is taken as the address
// of a text.
void op_pointer(Node*) {
    Cell c = *pop_cell();
    void* data = c.data ? c.data : arena::pointer_from(c.number);
    push_cell(0, data, nullptr, nullptr, 0);
}

}  // namespace zal
