/*
 * Name helpers: validity by the final type character, ASCII upper-casing, the dot index squeezed
 * into a byte, and the choice of heap for a name or for a record, with shared '%' names kept on
 * the process heap.
 */
#include "core/var_names.h"

#include <cstring>

#include "core/scope.h"
#include "platform/arena.h"
#include "vm/machine.h"

namespace zal {

bool is_valid_var_name(const char* name) {
    if (!name || !*name) return false;
    // "A.B$" and "N%" pass; any other final character fails.
    char last = name[std::strlen(name) - 1];
    return last == '$' || last == '%';
}

std::string upper_name(std::string_view name) {
    std::string s(name);
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

uint8_t dot_position(std::string_view name) {
    size_t p = name.find('.');
    if (p == std::string_view::npos) return 0;
    // Clamped to a byte: a dot at index 300 gives 255; a dot at index 0 gives 0, the same as no
    // dot.
    return static_cast<uint8_t>(p > 255 ? 255 : p);
}


arena::Heap* heap_for_name(std::string_view name) {
    if (is_shared_name(name) || !vm.app || !vm.app->heap) return arena::process_heap();
    return vm.app->heap;
}

arena::Heap* heap_for_var(const Var* v) {
    // A nameless record uses the heap its memory came from, or else the heap any non-shared name
    // would get.
    if (v && v->name) return heap_for_name(v->name);
    if (v) {
        if (arena::Heap* h = arena::heap_of(v)) return h;
    }
    return heap_for_name("");
}

}  // namespace zal
