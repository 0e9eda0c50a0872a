// Binding registry names to the routines the subsystems implement, and the
// stand-in routine of built-ins that are not implemented yet.
#include "host/builtin_bind.h"

#include <unordered_map>

#include "vm/machine.h"

namespace zal {

namespace {

using BindingList = const BuiltinBinding* (*)();

// Add a subsystem's list here when it starts implementing built-ins.
constexpr BindingList kBindingLists[] = {
    core_builtin_bindings,
    vm_builtin_bindings,
    host_builtin_bindings,
    run_builtin_bindings,
    ui_builtin_bindings,
    lib_builtin_bindings,
};

std::unordered_map<uint32_t, Handler> build_binding_map() {
    std::unordered_map<uint32_t, Handler> map;
    for (BindingList list : kBindingLists)
        for (const BuiltinBinding* b = list(); b->name != nullptr; ++b)
            map.emplace(name_hash_upper(b->name), b->handler);   // the first binding wins
    return map;
}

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

Handler bound_handler(const char* name) {
    static const std::unordered_map<uint32_t, Handler> map = build_binding_map();
    if (name == nullptr) return nullptr;
    auto it = map.find(name_hash_upper(name));
    return it == map.end() ? nullptr : it->second;
}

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

void list_builtins(FILE* out) {
    for (int i = 0; i < registry_count(); ++i) {
        const RegistryEntry& e = registry_entry(i);
        std::fprintf(out, "%d %s %s\n", i, e.name != nullptr ? e.name : "-",
                     builtin_is_available(i) ? "ok" : "missing");
    }
}

}  // namespace zal
