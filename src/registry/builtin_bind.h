// Each subsystem lists the built-in routines it implements by registry
// name; start-up binds them to the registry entries of those names.
#pragma once
#include "registry/registry.h"

namespace zal {

struct BuiltinBinding {
    const char* name;   // registry name, any case
    Handler handler;
};

// Each returns a list terminated by {nullptr, nullptr}.
const BuiltinBinding* core_builtin_bindings();
const BuiltinBinding* vm_builtin_bindings();
const BuiltinBinding* host_builtin_bindings();
const BuiltinBinding* run_builtin_bindings();
const BuiltinBinding* ui_builtin_bindings();
const BuiltinBinding* window_builtin_bindings();
const BuiltinBinding* lib_builtin_bindings();
const BuiltinBinding* convert_builtin_bindings();
const BuiltinBinding* files_builtin_bindings();
const BuiltinBinding* package_builtin_bindings();
const BuiltinBinding* device_builtin_bindings();
const BuiltinBinding* memory_block_builtin_bindings();
const BuiltinBinding* raw_memory_builtin_bindings();
const BuiltinBinding* codec_builtin_bindings();
const BuiltinBinding* regex_builtin_bindings();
const BuiltinBinding* object_builtin_bindings();
const BuiltinBinding* matrix_builtin_bindings();
const BuiltinBinding* game_builtin_bindings();
const BuiltinBinding* sound_builtin_bindings();
const BuiltinBinding* world_builtin_bindings();
const BuiltinBinding* map_builtin_bindings();
const BuiltinBinding* particle_builtin_bindings();
const BuiltinBinding* path_builtin_bindings();
const BuiltinBinding* asm_builtin_bindings();
const BuiltinBinding* com_builtin_bindings();
const BuiltinBinding* debug_builtin_bindings();

}  // namespace zal
