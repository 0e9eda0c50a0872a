// Small helpers about variable names: upper-casing, suffixes, the dot
// position, the lookup namespace and the heap a record of a name uses.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include "vm/machine.h"

namespace zal {

namespace arena { struct Heap; }
struct Var;

std::string upper_name(std::string_view name);
inline bool is_shared_name(std::string_view name) { return !name.empty() && name.back() == '%'; }
// Index of the first '.', or 0 when the name has none.
uint8_t dot_position(std::string_view name);
// Namespace of the current instruction node (0 when there is none).
inline uint32_t lookup_namespace() { return vm.node ? vm.node->ns : 0; }
// Shared ('%') records and their buffers live on the process heap; all
// others on the current application's heap.
arena::Heap* heap_for_name(std::string_view name);
arena::Heap* heap_for_var(const Var* v);

}  // namespace zal
