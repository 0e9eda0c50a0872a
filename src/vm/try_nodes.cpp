// Protected blocks: TRY pushes its handler node, EXCEPT closes the block;
// HALT ends the thread.
#include "vm/node_handlers.h"
#include "vm/runtime_error.h"
#include "vm/vm_hooks.h"

namespace zal {

void node_try(Node* n) {
    if (vm.try_depth >= kMaxTryDepth) {
        report_runtime_error(false, "Too many nested TRY blocks (at most %d)", kMaxTryDepth);
        vm.stop = 1;   // also when the report went into ERROR%
        return;
    }
    vm.try_stack[vm.try_depth++] = n->target;
}

void node_except(Node*) {
    if (vm.try_depth > 0) vm.try_depth--;
}

void node_halt(Node*) {
    if (g_vm_hooks.game_shutdown) g_vm_hooks.game_shutdown();
    halt_thread();
}

}  // namespace zal
