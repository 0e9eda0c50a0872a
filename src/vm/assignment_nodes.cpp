// Assignment built-ins and nodes: =, the fused forms =2..=5, M=,
// increments, compound assignment and __set_push.
//
// Operands of the fused forms:
//   =2  target named by the node text, value popped from the stack
//   =3  target named by the node text, value the node number
//   =4  target named by the node text, value the text at the address held
//       in the number field
//   =5  target popped from the stack, value the node text when it has one,
//       else the node number
#include <vector>
#include "core/scope.h"
#include "vm/assignment.h"
#include "vm/assignment_builtins.h"
#include "vm/node_chain.h"
#include "vm/node_handlers.h"
#include "vm/node_kinds.h"
#include "vm/operators.h"
#include "vm/var_access.h"

namespace zal {

static Cell named_target(Node* n) {
    Cell t{};
    t.var = node_variable(n);
    return t;
}

static Cell number_value(double number) {
    Cell v{};
    v.number = number;
    return v;
}

static Cell text_value(const char* text) {
    Cell v{};
    v.data = const_cast<char*>(text);
    return v;
}

void op_assign(Node*) {
    Cell value = *pop_cell();
    Cell target = *pop_cell();
    assign_cell(target, value);
}

void op_set_push(Node*) { vm.assign_push = 1; }

void node_assign2(Node* n) {
    Cell value = *pop_cell();
    Cell target = named_target(n);
    if (!target.var) return;
    // A bare number into a plain variable skips the rules.
    if (!value.data && !value.flags && !value.temp_blocks && !vm.assign_push && plain_number_var(target.var) &&
        (!value.var || plain_number_var(value.var))) {
        target.var->number = value.number;
        return;
    }
    assign_cell(target, value);
}

void node_assign3(Node* n) {
    Cell target = named_target(n);
    if (!target.var) return;
    Var* r = resolve_alias(target.var);
    // The common case, a plain number into a plain variable, skips the rules.
    if (plain_number_var(r) && !vm.assign_push) {
        r->number = n->number;
        return;
    }
    assign_cell(target, number_value(n->number));
}

void node_assign4(Node* n) {
    Cell target = named_target(n);
    if (target.var) assign_cell(target, text_value(node_first_text(n)));
}

void node_assign5(Node* n) {
    Cell target = *pop_cell();
    assign_cell(target, n->text ? text_value(n->text) : number_value(n->number));
}

void op_massign(Node*) {
    double count = cell_number(pop_cell());
    Cell* mark = release_save_mark();
    if (!(count >= 1)) {
        vm.assign_push = 0;
        vm.app->stack_top = mark;
        return;
    }
    long n = static_cast<long>(count);
    long have = cells_above(mark);
    std::vector<Cell> values;
    values.reserve(static_cast<size_t>(n));
    Cell* c = mark->up;
    for (long i = 0; i < n; ++i) {
        if (i < have && c) {
            values.push_back(*c);
            c = c->up;
        } else {
            values.push_back(number_value(0));
        }
    }
    vm.app->stack_top = mark;
    // Targets lie below the mark, the first deepest; the last value goes
    // to the top target.
    for (long i = n - 1; i >= 0; --i) {
        Cell target = *pop_cell();
        assign_cell(target, values[static_cast<size_t>(i)]);
    }
}

// Increments.

static Var* cell_target(const Cell& c) {
    Var* v = cell_variable(&c);
    return v ? resolve_alias(v) : nullptr;
}

static void add_to_variable(Var* v, double delta) {
    if (!v) return;
    forget_pending_element(v);
    Value value = get_value(v, nullptr);
    Cell current{};
    current.number = value.number;
    current.data = value.data;
    current.flags = (v->flags & VF_WIDE) ? uint32_t{CF_WIDE} : 0u;
    set_value(v, nullptr, cell_value_number(current, nullptr) + delta, nullptr, 0);
    push_assigned_value(v);
}

// An addressed element (array slot, structure field of an array of
// structures, list element by index) changes alone: its value came with
// the cell.
static void add_to_cell(const Cell& c, double delta) {
    Var* v = cell_target(c);
    if (!v) return;
    if (!c.slot && !(c.flags & CF_LIST_ELEMENT)) return add_to_variable(v, delta);
    Cell result{};
    result.number = cell_value_number(c, nullptr) + delta;
    if (aim_at_element(v, c)) set_value(v, nullptr, result.number, c.slot, 0);
    push_assigned_element(v, c, result);
}

void op_increment(Node*) { add_to_cell(*pop_cell(), 1); }
void op_decrement(Node*) { add_to_cell(*pop_cell(), -1); }

static Var* named_variable(Node* n) {
    Var* v = node_variable(n);
    return v ? resolve_alias(v) : nullptr;
}

// x = x + n and x = x - n fused into an increment by the optimizer: what
// the push, the operator and the assignment give, texts included
// ("ab" + 1 joins, "hello" - 1 cuts).
static void assign_operator_result(Node* n, BinaryOp op, double operand) {
    Var* v = node_variable(n);
    if (!v) return;
    Cell left = *push_variable_value(v);
    pop_cell();
    Cell* before = vm.app->stack_top;
    apply_binary(op, left, number_value(operand));
    if (vm.app->stack_top == before) return;
    Cell result = *pop_cell();
    assign_cell(named_target(n), result);
}

static void add_fast(Node* n, double delta, BinaryOp op, double operand) {
    Var* v = named_variable(n);
    if (v && plain_number_var(v) && !vm.assign_push) {
        v->number += delta;
        return;
    }
    if (n->aux == kIncrementFromOperator) return assign_operator_result(n, op, operand);
    add_to_variable(v, delta);
}

void node_inc2(Node* n) { add_fast(n, 1, BinaryOp::Add, 1); }
void node_dec2(Node* n) { add_fast(n, -1, BinaryOp::Sub, 1); }
void node_inc4(Node* n) { add_fast(n, 1, BinaryOp::Add, 1); }
void node_dec4(Node* n) { add_fast(n, -1, BinaryOp::Sub, 1); }
void node_inc3(Node* n) { add_fast(n, n->number, BinaryOp::Add, n->number); }
void node_dec3(Node* n) { add_fast(n, -n->number, BinaryOp::Sub, n->number); }

}  // namespace zal
