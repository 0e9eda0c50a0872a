// A statement of bare-number arithmetic computed in one node run (see
// number_statement.h): the steps are computed on doubles, and the
// statement's effect is made only once every operand has turned out to be
// a number.
#include "vm/node_handlers.h"
#include "vm/node_kinds.h"
#include "vm/number_statement.h"
#include "vm/number_region.h"
#include "vm/var_access.h"

namespace zal {

using namespace number_steps;

// A statement that fell back this many runs in a row (its values are texts,
// or a list's) stops trying: the head gets its own routine back. Its steps
// stay on the application's heap until the program is released.
constexpr uint32_t kMissesBeforeGivingUp = 64;

void node_number_statement(Node* head) {
    auto* p = reinterpret_cast<Program*>(head->aux);
    if (__builtin_expect(!(vm.no_alias | vm.assign_push), 1)) {
        bool read_list = false;
        if (Node* last = run_program(p, &read_list)) {
            if (p->misses) p->misses = 0;   // no store on the common path
            vm.node = last;
            return;
        }
        if (++p->misses == kMissesBeforeGivingUp) {
            if (p->head_marks) {
                head->inner = p->head_routine;
                head->handler = p->head_marks == 2 ? prefix_double_save_mark : prefix_save_mark;
            } else if (head->handler == node_number_statement) {
                head->handler = p->head_routine;
            } else if (head->inner == node_number_statement) {
                head->inner = p->head_routine;
            }
        }
    }
    // The head's own routine, after the marks its prefix made.
    for (int k = 0; k < p->head_marks; ++k) set_save_mark();
    p->head_routine(head);
}

// A later pass of a counted loop after a checked one: the variable and
// the end are the records the checked pass found.
static inline void trusted_step(Node* head, Node* for_node) {
    Node* end_node = head->next;
    double end = end_node->kind == NK_PUSHINT ? end_node->number : end_node->cached_var->number;
    advance_counted_loop(head->cached_var, head->number, end, for_node);
}

void node_counted_number_loop(Node* n) {
    Node* head = n->target->next;
    if (head->handler != prefix_save_mark || head->inner != node_counted_for || (vm.no_alias | vm.assign_push) ||
        !step_counted_loop(head)) {
        vm.node = n->target;
        return;
    }
    const auto* body = reinterpret_cast<const Region*>(n->aux);
    Node* for_node = head->next->next;
    uint64_t trusted = 0;
    // The step takes the records of the first checked one.
    bool step_trusted = !vm.app->temporaries;
    Node* at = nullptr;
    while (vm.node == for_node) {
        switch (run_region(body, trusted, &at)) {
        case RegionOutcome::End: break;
        case RegionOutcome::Exit: vm.node = n; return;
        case RegionOutcome::Fallback: vm.node = at->prev; return;
        }
        if (step_trusted && !vm.app->temporaries) {
            trusted_step(head, for_node);
        } else if (!step_counted_loop(head)) {
            vm.node = n->target;
            return;
        }
    }
}

void node_counted_number_loop_by_end(Node* n) {
    const auto* body = reinterpret_cast<const Region*>(n->aux);
    const Program* end_program = body->end;
    Node* head = n->target->next;
    Node* for_node = end_program->last->next;
    if (vm.for_start || (vm.no_alias | vm.assign_push)) {
        vm.node = n->target;   // the head's nodes make this pass
        return;
    }
    // The end and the loop variable are checked on the first pass, then
    // trusted as the body's statements are.
    uint64_t trusted = 0;
    bool end_trusted = false;
    Node* at = nullptr;
    for (;;) {
        // A later pass of the loop, as node_for makes it from the three cells.
        double end;
        Var* v;
        if (end_trusted) {
            if (!run_trusted(end_program, &end)) {
                vm.node = n->target;
                return;
            }
            v = head->cached_var;
        } else {
            bool read_list = false;
            if (!run_program(end_program, &read_list, &end) || !(v = node_existing_variable(head)) ||
                !plain_number_var(v)) {
                vm.node = n->target;
                return;
            }
            end_trusted = !read_list && !vm.app->temporaries;
        }
        const bool goes_on = advance_counted_loop(v, head->number, end, for_node);
        if (vm.app->temporaries) free_temporaries(vm.app, vm.app->call_depth);
        if (!goes_on) return;
        switch (run_region(body, trusted, &at)) {
        case RegionOutcome::End: continue;
        case RegionOutcome::Exit: vm.node = n; return;
        case RegionOutcome::Fallback: vm.node = at->prev; return;
        }
    }
}

}  // namespace zal
