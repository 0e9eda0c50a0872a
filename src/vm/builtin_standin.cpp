// The routine of registry entries whose built-in is not implemented yet.
#include "vm/builtin_standin.h"

#include "vm/machine.h"

namespace zal {

namespace {

int entry_of_node(const Node* node) {
    int index = registry_lookup(node->text_hash);
    if (index == kRegistryNotFound && node->text != nullptr) index = registry_lookup_name(node->text);
    return index;
}

// Consumes the call's arguments and leaves a 0 result when the entry has one,
// so that execution after the error (inside TRY) finds the stack as after a
// real call.
void balance_stack(const RegistryEntry& entry) {
    if (vm.app == nullptr) return;
    int arguments = entry.arg_count;
    if (entry.stack_mark) {
        arguments = count_above_mark();
        release_save_mark();
    }
    for (int i = 0; i < arguments; ++i) drop_cell_blocks(pop_cell());
    if (entry.results) push_number(0);
}

}  // namespace

void builtin_not_available(Node* node) {
    if (node == nullptr) node = vm.node;
    const char* name = nullptr;
    int index = kRegistryNotFound;
    if (node != nullptr) {
        index = entry_of_node(node);
        name = node->text;
        if (name == nullptr && index != kRegistryNotFound) name = registry_entry(index).name;
    }
    if (index != kRegistryNotFound) balance_stack(registry_entry(index));
    report_runtime_error(false, "Built-in %s is not available yet", name != nullptr ? name : "?");
}

bool builtin_is_available(int index) {
    return registry_valid_index(index) && registry_entry(index).handler != builtin_not_available;
}

}  // namespace zal
