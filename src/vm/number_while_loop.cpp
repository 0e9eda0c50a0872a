// The jump back of a loop whose condition and body are number statements
// (WHILE, and any other loop closed by a plain jump back): its passes run
// in one routine (see vm/number_region.h).
#include "vm/node_handlers.h"
#include "vm/node_kinds.h"
#include "vm/number_region.h"
#include "vm/number_statement.h"

namespace zal {

using namespace number_steps;

// Runs from the node after the jump's target, as the jump would, until the
// loop ends or an entry needs the nodes: they go on from there.
void node_number_while_loop(Node* branch) {
    if (__builtin_expect(vm.no_alias | vm.assign_push, 0)) {
        vm.node = branch->target;
        return;
    }
    const auto* region = reinterpret_cast<const Region*>(branch->aux);
    uint64_t trusted = 0;
    Node* at = nullptr;
    for (;;) {
        switch (run_region(region, trusted, &at)) {
        case RegionOutcome::End: continue;
        case RegionOutcome::Exit: vm.node = branch; return;
        case RegionOutcome::Fallback: vm.node = at->prev; return;
        }
    }
}

bool make_number_while_loop(App* app, Node* branch) {
    if (branch->kind != NK_BRANCH || branch->inner || branch->handler != node_branch || !branch->target ||
        branch->aux)
        return false;
    const Region* region = make_region(app, branch->target->next, branch);
    if (!region) return false;
    branch->aux = reinterpret_cast<intptr_t>(region);
    branch->handler = node_number_while_loop;
    return true;
}

}  // namespace zal
