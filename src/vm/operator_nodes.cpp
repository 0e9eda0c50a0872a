// Fused operator nodes: one operand comes from the node (its number, its
// text or the variable its text names) instead of the stack.
#include "vm/node_handlers.h"
#include "vm/operators.h"
#include "vm/var_access.h"

namespace zal {

namespace {

// Every other field is zero, so the cell has no text, no variable and no flags.
Cell number_operand(double n) {
    Cell c{};
    c.number = n;
    return c;
}

// The flags are zero, so the text is always taken as 8-bit. The const_cast only fits the pointer
// into Cell::data.
Cell text_operand(const char* text) {
    Cell c{};
    c.data = const_cast<char*>(text);
    return c;
}

// A missing variable gives the zero cell, which is the number 0. A plain number variable is read
// straight from its number field when vm.no_alias is clear.
Cell variable_operand(Node* n) {
    Cell c{};
    Var* v = node_variable(n);
    if (!v) return c;
    if (plain_number_var(v) && !vm.no_alias) {
        c.number = v->number;
        c.var = v;
        return c;
    }
    // vm.no_alias lasts for one read. It is cleared here, and only this read uses the variable
    // itself rather than resolving its alias.
    if (vm.no_alias) vm.no_alias = 0; else v = resolve_alias(v);
    Value value = get_value(v, nullptr);
    present_pointer(v, value);
    c.number = value.number;
    c.data = value.data;
    c.var = v;
    c.flags = var_cell_flags(v);
    return c;
}

// The top of the stack is the left operand and the node's number is the right one. Texts, matrices
// and comparisons go through apply_binary.
template <BinaryOp op>
void stack_and_number(Node* n) {
    Cell* top = vm.app->stack_top;
    if (!top->data && !(top->flags & CF_MATRIX)) {
        double a = top->number, b = n->number;
        pop_cell();
        switch (op) {
        case BinaryOp::Add: push_number(a + b); return;
        case BinaryOp::Sub: push_number(a - b); return;
        case BinaryOp::Mul: push_number(a * b); return;
        case BinaryOp::Div: push_number(a / b); return;
        default: break;
        }
    }
    Cell left = *pop_cell();
    apply_binary(op, left, number_operand(n->number));
}

// The node's number is the right side. A text on the left converts loosely, as apply_compare_loose
// does.
template <BinaryOp op>
void compare_with_number(Node* n) {
    Cell left = *pop_cell();
    apply_compare_loose(op, left, n->number);
}

// The node's text is always taken as an 8-bit text on the right.
template <BinaryOp op>
void stack_and_text(Node* n) {
    Cell left = *pop_cell();
    apply_binary(op, left, text_operand(n->text));
}

// The variable is the left operand. Nothing is popped: the result is pushed on top of the stack.
template <BinaryOp op>
void variable_and_number(Node* n) {
    Cell left = variable_operand(n);
    if (!left.data && !(left.flags & CF_MATRIX)) {
        double a = left.number, b = n->number;
        switch (op) {
        case BinaryOp::Add: push_number(a + b); return;
        case BinaryOp::Sub: push_number(a - b); return;
        case BinaryOp::Mul: push_number(a * b); return;
        case BinaryOp::Div: push_number(a / b); return;
        default: break;
        }
    }
    apply_binary(op, left, number_operand(n->number));
}

// The node's number is the left operand, so node_sub6 computes the number minus the variable.
// There is no fast path: every case goes through apply_binary.
template <BinaryOp op>
void number_and_variable(Node* n) {
    apply_binary(op, number_operand(n->number), variable_operand(n));
}

}  // namespace

// Suffix 2 takes the top of the stack and the node's number, and suffix 4 the top and the node's
// text. Suffix 5 takes the node's variable and then its number, and suffix 6 the number and then
// the variable.
void node_add2(Node* n) { stack_and_number<BinaryOp::Add>(n); }
void node_sub2(Node* n) { stack_and_number<BinaryOp::Sub>(n); }
void node_mul2(Node* n) { stack_and_number<BinaryOp::Mul>(n); }
void node_div2(Node* n) { stack_and_number<BinaryOp::Div>(n); }
void node_eq2(Node* n) { compare_with_number<BinaryOp::Eq>(n); }
void node_ne2(Node* n) { compare_with_number<BinaryOp::Ne>(n); }
void node_lt2(Node* n) { compare_with_number<BinaryOp::Lt>(n); }
void node_gt2(Node* n) { compare_with_number<BinaryOp::Gt>(n); }
void node_le2(Node* n) { compare_with_number<BinaryOp::Le>(n); }
void node_ge2(Node* n) { compare_with_number<BinaryOp::Ge>(n); }
void node_add4(Node* n) { stack_and_text<BinaryOp::Add>(n); }
void node_sub4(Node* n) { stack_and_text<BinaryOp::Sub>(n); }
void node_add5(Node* n) { variable_and_number<BinaryOp::Add>(n); }
void node_sub5(Node* n) { variable_and_number<BinaryOp::Sub>(n); }
void node_mul5(Node* n) { variable_and_number<BinaryOp::Mul>(n); }
void node_div5(Node* n) { variable_and_number<BinaryOp::Div>(n); }
void node_add6(Node* n) { number_and_variable<BinaryOp::Add>(n); }
void node_sub6(Node* n) { number_and_variable<BinaryOp::Sub>(n); }
void node_mul6(Node* n) { number_and_variable<BinaryOp::Mul>(n); }
void node_div6(Node* n) { number_and_variable<BinaryOp::Div>(n); }

// Pushes the number of the resolved variable when it is flagged as an object. A missing or
// non-object variable gives 0.
void node_objaddr2(Node* n) {
    Var* v = node_variable(n);
    if (v) v = resolve_alias(v);
    push_number(v && (v->flags & VF_OBJECT) ? v->number : 0);
}

}  // namespace zal
