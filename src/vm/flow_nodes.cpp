// Nodes that steer the run loop: procedure ends, jumps, conditions, the
// counted loop, case tests, result normalisation and prefix actions.
#include "core/foreach.h"
#include "core/list_element.h"
#include "core/object_lifetime.h"
#include "core/scope.h"
#include "vm/activation.h"
#include "vm/cell_values.h"
#include "vm/node_handlers.h"
#include "vm/operators.h"
#include "vm/var_access.h"
#include "vm/vm_hooks.h"

namespace zal {

void node_startproc(Node*) {}
void node_endproc(Node*) { vm.stop = 1; }
void node_branch(Node* n) { vm.node = n->target; }

void node_if(Node* n) {
    if (!cell_true(pop_cell())) vm.node = n->target;
}

void node_initfor(Node*) { vm.for_start = 1; }
void node_initforeach(Node*) { vm.foreach_start = 1; }

// A later pass of a loop without step over numbers, counting a variable
// that holds a bare number: the general rules below, read in place.
static inline bool for_step_in_place(Node* n, App* app, int count) {
    if (count != 3 || vm.for_start) return false;
    Cell* end_cell = app->stack_top;
    Cell* start_cell = end_cell->down;
    Cell* var_cell = start_cell->down;
    Var* v = var_cell->var;
    if (end_cell->data || start_cell->data || var_cell->data || var_cell->slot || !v || !plain_number_var(v))
        return false;
    double end = end_cell->number, start = start_cell->number;
    app->stack_top = var_cell->down;
    double step = end < start ? -1 : 1;
    double value = var_cell->number + step;
    v->number = value;
    if (step > 0 ? value > end : value < end) vm.node = n->target;
    if (app->temporaries) free_temporaries(app, app->call_depth);
    return true;
}

void node_for(Node* n) {
    Cell* mark = release_save_mark();
    int count = cells_above(mark);
    if (for_step_in_place(n, vm.app, count)) return;
    if (count < 3) {
        // Without a loop variable the loop ends.
        while (count-- > 0) pop_cell();
        vm.for_start = 0;
        vm.node = n->target;
        return;
    }
    double step = 0;
    bool has_step = count >= 4;
    if (has_step) step = cell_number(pop_cell());
    double end = cell_number(pop_cell());
    double start = cell_number(pop_cell());
    Cell* loop_var = pop_cell();
    if (!has_step) step = end < start ? -1 : 1;
    bool go_on = false;
    if (loop_var->var) {
        Var* v = loop_var->var;
        double value;
        if (vm.for_start) {
            vm.for_start = 0;
            reset_variable(v, true, true);
            value = start;
            set_value(v, nullptr, value, nullptr, 0);
        } else {
            value = cell_number(loop_var) + step;
            if (!loop_var->slot && plain_number_var(v)) v->number = value;
            else set_value(v, nullptr, value, loop_var->slot, 0);
        }
        go_on = step > 0 ? !(value > end) : !(value < end);
    } else {
        vm.for_start = 0;
    }
    if (!go_on) vm.node = n->target;
    if (vm.app->temporaries) free_temporaries(vm.app, vm.app->call_depth);
}

// A later pass of a counted loop whose variable and end hold bare numbers,
// made in place from the head node (the loop variable's push): steps the
// variable and continues at the FOR node or after the loop. False, with
// nothing changed, when the pass needs the nodes themselves (a variable not
// defined yet among them: the nodes create it or report it, once).
bool step_counted_loop(Node* head) {
    Node* end_node = head->next;
    Var* v = node_existing_variable(head);
    if (!v || vm.for_start || vm.no_alias || !plain_number_var(v)) return false;
    double end;
    if (end_node->kind == NK_PUSHINT) {
        end = end_node->number;
    } else {
        Var* end_var = end_node->kind == NK_PUSHVAR ? node_existing_variable(end_node) : nullptr;
        if (!end_var || !plain_number_var(end_var)) return false;
        end = end_var->number;
    }
    advance_counted_loop(v, head->number, end, end_node->next);
    if (vm.app->temporaries) free_temporaries(vm.app, vm.app->call_depth);
    return true;
}

// Own routine of the loop variable's push that heads a counted loop
// (the optimizer sets it; the node keeps its save-mark prefix, kind and
// place in the chain). The next node pushes the end (a constant or a
// variable) and the one after is the FOR node. A later pass over a variable
// and an end that hold bare numbers steps the variable here, as the FOR
// node would from the three cells, without pushing them; every other pass
// runs the pushes and the FOR node as the unfused chain does.
void node_counted_for(Node* n) {
    if (step_counted_loop(n)) {
        release_save_mark();
        return;
    }
    Node* end_node = n->next;
    Node* for_node = end_node->next;
    if (Var* v = node_variable(n)) push_variable_value(v);
    push_number(n->number);
    if (vm.stop) return;
    vm.node = end_node;
    end_node->handler(end_node);
    if (vm.stop) return;
    vm.node = for_node;
    node_for(for_node);
}

// BRANCH back to the head of a counted loop (the optimizer sets it): a
// pass the head would step in place is stepped here, which spares the
// head's save mark and its run; any other pass goes through the head.
void node_branch_to_counted_loop(Node* n) {
    Node* head = n->target->next;
    if (head->handler == prefix_save_mark && head->inner == node_counted_for && step_counted_loop(head)) return;
    vm.node = n->target;
}

// A pass of FOREACH (l) that moves to a next element, made from the head
// node (the list variable's push): the list stands on that element and the
// loop's state follows it, as the FOREACH node would do; the run goes on
// after the FOREACH node. False, with nothing changed, for every other
// pass (the first, the last, an element deleted under the loop, an alias,
// a read procedure, something not a list).
static bool step_list_loop(Node* head) {
    Node* loop = head->next;
    Var* v = node_existing_variable(head);
    if (!v || vm.foreach_start || vm.no_alias || !(v->flags & VF_LIST) || v->alias || v->read_proc ||
        g_vm_hooks.foreach_step != node_foreach)
        return false;
    LoopState* s = loop->loop_states;
    if (!s || s->restart || !s->element || s->loop_var) return false;
    ListElement* e = loop->number != 0 ? s->element->prev : s->element->next;
    if (!e) return false;
    list_make_current(v, e);
    if (s->element->iterator == loop) s->element->iterator = nullptr;
    s->element = e;
    e->iterator = loop;
    vm.node = loop;
    return true;
}

// Own routine of the list variable's push that heads FOREACH (l) (the
// optimizer sets it under the push's save-mark prefix; the FOREACH node
// follows): the pass above, or the push and the FOREACH node.
void node_list_foreach(Node* n) {
    if (step_list_loop(n)) {
        release_save_mark();
        return;
    }
    Node* loop = n->next;
    if (Var* v = node_variable(n)) push_variable_value(v);
    if (vm.stop) return;
    vm.node = loop;
    loop->handler(loop);
}

// BRANCH back to the head of FOREACH (l) (set by the optimizer): a pass the
// head would make in place is made here, which spares the head's save mark
// and its run.
void node_branch_to_list_loop(Node* n) {
    Node* head = n->target->next;
    if (head->handler == prefix_save_mark && head->inner == node_list_foreach && step_list_loop(head)) return;
    vm.node = n->target;
}

// Iteration states pushed or popped by the step are tracked per activation
// so that RETURN or an error inside the loop leaves none behind.
void node_foreach_step(Node* n) {
    LoopState* before = n->loop_states;
    bool first_pass = vm.foreach_start;
    g_vm_hooks.foreach_step(n);
    if (n->loop_states == before) return;
    if (first_pass) note_foreach_state_pushed(n); else note_foreach_state_popped(n);
}

void node_break(Node* n) {
    Node* loop = n->target;
    if (!loop || loop->kind != NK_FOREACH || !loop->loop_states) return;
    LoopState* before = loop->loop_states;
    g_vm_hooks.foreach_drop_state(loop);
    if (loop->loop_states != before) note_foreach_state_popped(loop);
}

static CaseRegister* case_register(const Node* n) {
    double index = n->number;
    if (!(index >= 0 && index < kMaxCaseRegisters)) {
        report_runtime_error(false, "Case register %g is out of range", index);
        return nullptr;
    }
    return &vm.app->case_registers[static_cast<int>(index)];
}

void node_pullcase(Node* n) {
    Cell* c = pop_cell();
    if (CaseRegister* r = case_register(n)) {
        r->data = c->data;
        r->number = c->number;
    }
}

static void case_test(Node* n, CaseRegister* r, long values) {
    Cell selector{};
    selector.number = r->number;
    selector.data = r->data;
    for (long i = 0; i < values; ++i) {
        Cell* clause = pop_cell();
        if (cells_equal(clause, &selector)) {
            for (long rest = values - i - 1; rest > 0; --rest) pop_cell();
            return;
        }
    }
    vm.node = n->target;
}

void node_pushcase(Node* n) {
    CaseRegister* r = case_register(n);
    if (!r) return;
    case_test(n, r, static_cast<long>(n->aux));
}

// The first clause value sits in an 8-byte block at the node text.
void node_pushintcase(Node* n) {
    double first = 0;
    if (n->text) __builtin_memcpy(&first, n->text, sizeof first);
    push_number(first);
    node_pushcase(n);
}

void node_dropfctstack(Node* n) {
    Cell* mark = release_save_mark();
    int count = cells_above(mark);
    int keep = n->number > 0 ? static_cast<int>(n->number) : 0;
    if (count == 0 && keep) {
        push_number(0);
        return;
    }
    for (; count > keep; --count) {
        Cell* c = pop_cell();
        drop_cell_blocks(c);
        // A handed-over object nobody takes dies with the statement.
        if (c->flags & CF_OBJECT_RESULT) destroy_result_object(vm.app, object_at(c->number));
    }
}

void node_dropallfctstack(Node* n) {
    Cell* mark = release_save_mark();
    int count = cells_above(mark);
    int drop = n->number > 0 ? static_cast<int>(n->number) : 0;
    if (count >= drop)
        for (; drop > 0; --drop) pop_cell();
}

void node_savesp(Node*) { set_save_mark(); }

void node_savesp2(Node*) {
    set_save_mark();
    set_save_mark();
}

void node_rangemode(Node*) { vm.app->range_mode = !vm.app->range_mode; }
void node_explicitmode(Node*) { vm.app->explicit_mode = !vm.app->explicit_mode; }

void node_exit(Node*) {
    vm.exiting_app = vm.app;
    vm.stop = 1;
}

void prefix_save_mark(Node* n) {
    set_save_mark();
    n->inner(n);
}

void prefix_double_save_mark(Node* n) {
    set_save_mark();
    set_save_mark();
    n->inner(n);
}

void prefix_drop(Node* n) {
    n->inner(n);
    drop_cell_blocks(pop_cell());
}

void prefix_jump_if_false(Node* n) {
    n->inner(n);
    if (!cell_true(pop_cell())) vm.node = n->target;
    if (vm.app->temporaries) free_temporaries(vm.app, vm.app->call_depth);
}

void prefix_jump(Node* n) { vm.node = n->target; }

}  // namespace zal
