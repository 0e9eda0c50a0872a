// Default services until the subsystems above the machine install theirs.
#include <cstring>
#include "platform/arena.h"
#include "vm/node_kinds.h"
#include "vm/vm_hooks.h"

namespace zal {

// Uses the node's listing name, so the report names the construct or built-in that has no
// installed handler.
void node_not_available(Node* node) {
    report_runtime_error(false, "%s is not available yet", node_listing_name(node));
}

// Nothing is saved by the default FOREACH step, so there is nothing to drop.
static void no_foreach_drop(Node*) {}

static void no_list_add(Var*, double, const void*, bool, Var*) {
    report_runtime_error(false, "Lists are not available yet");
}

// Returning false means "not handled", so callers fall back to the plain-value part.
static bool no_copy(Var*, Var*, bool) { return false; }
static bool no_matrix(int, Cell*, Cell*) { return false; }

// Copies the whole arena block byte for byte onto the current application's heap; it returns null
// when the block size is negative or no application is current.
static void* copy_block(const void* block) {
    long size = arena::block_size(block);
    if (size < 0 || !vm.app) return nullptr;
    void* copy = arena::alloc(vm.app->heap, static_cast<size_t>(size));
    if (copy) std::memcpy(copy, block, static_cast<size_t>(size));
    return copy;
}

// Initialisers follow the order of the VmHooks fields. Callers test the null entries before using
// them, as delay does with process_messages and HALT with game_shutdown.
VmHooks g_vm_hooks = {
    node_not_available,  // foreach_step
    no_foreach_drop,     // foreach_drop_state
    no_copy,             // copy_by_kind
    no_list_add,         // list_add_front
    no_matrix,           // matrix_operator
    copy_block,          // matrix_copy
    nullptr,             // process_messages
    nullptr,             // main_window
    nullptr,             // post_message
    nullptr,             // suspend_form_events
    nullptr,             // release_windows
    nullptr,             // game_shutdown
    nullptr,             // shut_down
    nullptr,             // debugger_stop
    false,               // debugger_attached
    nullptr,             // build_deferred_body
    nullptr,             // release_deferred_build
    nullptr,             // source_file_name
};

}  // namespace zal
