// Compound assignment: target := target op value.
#include "core/scope.h"
#include "platform/numtext.h"
#include "vm/assignment.h"
#include "vm/assignment_builtins.h"
#include "vm/node_handlers.h"
#include "vm/operators.h"
#include "vm/var_access.h"

namespace zal {

namespace {

enum class Compound { Add, Sub, Mul, Div, Or, Xor, And };

// The result of one operator application, taken off the stack again.
Cell compute(Compound op, const Cell& current, const Cell& value) {
    // The bit operators truncate both sides to 64-bit integers and give a bare number: 6 and 3
    // give 7 for Or, 5 for Xor and 2 for And.
    if (op == Compound::Or || op == Compound::Xor || op == Compound::And) {
        int64_t a = to_int64(cell_value_number(current, nullptr));
        int64_t b = to_int64(cell_value_number(value, nullptr));
        Cell r{};
        r.number = static_cast<double>(op == Compound::Or ? (a | b) : op == Compound::Xor ? (a ^ b) : (a & b));
        return r;
    }
    // The joins and apply_binary push their result; the top is remembered so that cell can be
    // copied out and the stack put back as it was.
    Cell* before = vm.app->stack_top;
    if (op == Compound::Add && (cell_is_text(current) || cell_is_text(value))) {
        // += joins whenever either side is a text, even a numeric one.
        if (cell_is_wide(current) || cell_is_wide(value))
            push_new_wide(cell_wide_text(current) + cell_wide_text(value));
        else
            push_new_text(cell_narrow_text(current) + cell_narrow_text(value));
    } else {
        // Div is the remaining case, since Or, Xor and And returned above.
        BinaryOp bin = op == Compound::Add ? BinaryOp::Add
                     : op == Compound::Sub ? BinaryOp::Sub
                     : op == Compound::Mul ? BinaryOp::Mul
                                           : BinaryOp::Div;
        apply_binary(bin, current, value);
    }
    Cell result{};
    // When nothing was pushed the result stays the zero cell.
    if (vm.app->stack_top != before) result = *vm.app->stack_top;
    vm.app->stack_top = before;
    return result;
}

// A null variable stores and pushes nothing. With no slot the whole variable is written and,
// unless it has an element type, its wide flag follows the result, a numeric result clearing it.
void store(Var* v, const Cell& result, void* slot) {
    if (!v) return;
    if (!slot) forget_pending_element(v);
    bool wide = result.data && (result.flags & CF_WIDE);
    set_value(v, result.data, result.number, slot, result.data ? value_size(result.data, wide) : 0);
    if (!slot && !v->elem_type && result.data) {
        if (wide) v->flags |= VF_WIDE; else v->flags &= ~VF_WIDE;
    } else if (!slot && !v->elem_type) {
        v->flags &= ~VF_WIDE;
    }
    push_assigned_value(v);
}

// Built-in form: target (pushed with its current value), then the value.
// Number op number into a variable holding a bare number: what compute
// and store come to in that case.
inline bool numbers_in_place(Compound op, const Cell& target, const Cell& value) {
    // Only a whole variable, with neither side text or matrix and no assign_push pending,
    // qualifies; a false return has changed nothing, so the caller takes the general path.
    Var* v = target.var;
    if (!v || target.slot || target.data || value.data || ((target.flags | value.flags) & CF_MATRIX) ||
        vm.assign_push || !plain_number_var(v))
        return false;
    double a = target.number, b = value.number;
    switch (op) {
    case Compound::Add: v->number = a + b; break;
    case Compound::Sub: v->number = a - b; break;
    case Compound::Mul: v->number = a * b; break;
    // Division is done on doubles here, so 1 / 0 gives infinity.
    case Compound::Div: v->number = a / b; break;
    case Compound::Or: v->number = static_cast<double>(to_int64(a) | to_int64(b)); break;
    case Compound::Xor: v->number = static_cast<double>(to_int64(a) ^ to_int64(b)); break;
    case Compound::And: v->number = static_cast<double>(to_int64(a) & to_int64(b)); break;
    }
    return true;
}

void compound_from_stack(Compound op) {
    Cell* top = vm.app->stack_top;
    // The target sits below the value; with a single cell on the stack down is null and the top
    // stands for both. On success both cells are popped and nothing is pushed.
    if (numbers_in_place(op, top->down ? *top->down : *top, *top)) {
        pop_cell();
        pop_cell();
        return;
    }
    Cell value = *pop_cell();
    Cell target = *pop_cell();
    // A cell that carries no var has its variable found through cell_variable.
    Var* v = target.var ? target.var : cell_variable(&target);
    if (target.slot || (target.flags & CF_LIST_ELEMENT)) {
        // An element: computed from the value that came with it, stored into it alone.
        Cell result = compute(op, target, value);
        // The element is written only when aim_at_element accepts it, but push_assigned_element
        // runs either way with the computed result.
        if (aim_at_element(v, target)) {
            bool wide = result.data && (result.flags & CF_WIDE);
            set_value(v, result.data, result.number, target.slot, result.data ? value_size(result.data, wide) : 0);
        }
        push_assigned_element(v, target, result);
        return;
    }
    // Here slot is null, since a slot went to the element branch, so store writes the whole
    // variable.
    store(v, compute(op, target, value), target.slot);
}

// Fused form: the target is named by the node text.
void compound_named(Node* n, Compound op) {
    // The value is popped before the name is looked up, so an unknown variable still consumes it.
    Cell value = *pop_cell();
    Var* v = node_variable(n);
    if (!v) return;
    v = resolve_alias(v);
    // For example x holding 4 with value 3 becomes 7 without get_value being called.
    if (!value.data && !(value.flags & CF_MATRIX) && op == Compound::Add && !vm.assign_push && plain_number_var(v)) {
        v->number += value.number;   // the common case below, without reading the value first
        return;
    }
    Value current = get_value(v, nullptr);
    present_pointer(v, current);
    Cell target{};
    target.number = current.number;
    target.data = current.data;
    target.flags = var_cell_flags(v);
    // A second shortcut for Add that needs the value read: a bare number in a variable with no
    // flags, element type, write procedure or read-only mark.
    if (!target.data && !value.data && op == Compound::Add && !v->flags && !v->elem_type && !v->write_proc &&
        !v->read_only && !vm.assign_push) {
        v->number = target.number + value.number;
        return;
    }
    store(v, compute(op, target, value), nullptr);
}

}  // namespace

// Built-in forms: target and value both come from the stack.
void op_add_assign(Node*) { compound_from_stack(Compound::Add); }
void op_sub_assign(Node*) { compound_from_stack(Compound::Sub); }
void op_mul_assign(Node*) { compound_from_stack(Compound::Mul); }
void op_div_assign(Node*) { compound_from_stack(Compound::Div); }
void op_or_assign(Node*) { compound_from_stack(Compound::Or); }
void op_xor_assign(Node*) { compound_from_stack(Compound::Xor); }
void op_and_assign(Node*) { compound_from_stack(Compound::And); }

// Fused forms name the target in the node text; no fused form is defined here for Div.
void node_addeq2(Node* n) { compound_named(n, Compound::Add); }
void node_subeq2(Node* n) { compound_named(n, Compound::Sub); }
void node_muleq2(Node* n) { compound_named(n, Compound::Mul); }
void node_oreq2(Node* n) { compound_named(n, Compound::Or); }
void node_xoreq2(Node* n) { compound_named(n, Compound::Xor); }
void node_andeq2(Node* n) { compound_named(n, Compound::And); }

}  // namespace zal
