// Binding registry names to the routines the subsystems implement.
#include "host/builtin_registration.h"

#include <unordered_map>

#include "registry/builtin_bind.h"
#include "vm/builtin_standin.h"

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
    window_builtin_bindings,
    lib_builtin_bindings,
    convert_builtin_bindings,
    files_builtin_bindings,
    package_builtin_bindings,
    device_builtin_bindings,
    memory_block_builtin_bindings,
    raw_memory_builtin_bindings,
    codec_builtin_bindings,
    regex_builtin_bindings,
    object_builtin_bindings,
    matrix_builtin_bindings,
    game_builtin_bindings,
    sound_builtin_bindings,
    world_builtin_bindings,
    map_builtin_bindings,
    particle_builtin_bindings,
    path_builtin_bindings,
    asm_builtin_bindings,
    com_builtin_bindings,
    debug_builtin_bindings,
};

// Each list ends at an entry whose name is null. Keys are name_hash_upper hashes, and emplace
// keeps the first: an earlier list wins over a later one, and a later name whose hash collides
// with an earlier one is dropped.
std::unordered_map<uint32_t, Handler> build_binding_map() {
    std::unordered_map<uint32_t, Handler> map;
    for (BindingList list : kBindingLists)
        for (const BuiltinBinding* b = list(); b->name != nullptr; ++b)
            map.emplace(name_hash_upper(b->name), b->handler);   // the first binding wins
    return map;
}

}  // namespace

Handler bound_handler(const char* name) {
    // The map is built once, on the first call, then only read.
    static const std::unordered_map<uint32_t, Handler> map = build_binding_map();
    if (name == nullptr) return nullptr;
    // The name is hashed the same way as in the map, so lookup depends only on its hash.
    auto it = map.find(name_hash_upper(name));
    return it == map.end() ? nullptr : it->second;
}

// Prints one line per registry entry: index, name or "-", then "ok" or "missing" from
// builtin_is_available.
void list_builtins(FILE* out) {
    for (int i = 0; i < registry_count(); ++i) {
        const RegistryEntry& e = registry_entry(i);
        std::fprintf(out, "%d %s %s\n", i, e.name != nullptr ? e.name : "-",
                     builtin_is_available(i) ? "ok" : "missing");
    }
}

}  // namespace zal
