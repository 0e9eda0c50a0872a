// Variable lookups of instruction nodes (with their caches) and the pushes
// of variable values and references.
#pragma once
#include "core/scope.h"
#include "vm/machine.h"

namespace zal {

// A node cache is valid while its list is one of the lists in use.
inline bool node_cache_valid(const Var* cached_scope) {
    return cached_scope &&
           (cached_scope == vm.local_scope || cached_scope == vm.app->globals ||
            cached_scope == g_shared_list || cached_scope == vm.object);
}

// Finds the variable by name and hash (creating an undeclared one in the
// current local scope when missing) and caches it.
Var* lookup_variable_slow(const char* name, uint32_t hash, Var** cached_var, Var** cached_scope,
                          uint16_t* cached_pos);

// The same without creating a missing variable (which may report an error).
Var* lookup_existing_slow(const char* name, uint32_t hash, Var** cached_var, Var** cached_scope,
                          uint16_t* cached_pos);

// Member records of a destroyed object are reused by the next object made
// in its place: the hash tells whether such a record still has the name.
// (Dotted names reach records of another name: GLOBAL.X$ is X$.)
inline bool cached_variable_valid(const Var* v, const Var* cached_scope, uint32_t hash) {
    return v && node_cache_valid(cached_scope) && v->name && (cached_scope != vm.object || v->hash == hash);
}

inline Var* lookup_variable(const char* name, uint32_t hash, Var** cached_var, Var** cached_scope,
                            uint16_t* cached_pos) {
    if (__builtin_expect(cached_variable_valid(*cached_var, *cached_scope, hash), 1)) return *cached_var;
    return lookup_variable_slow(name, hash, cached_var, cached_scope, cached_pos);
}

// Position of a record in the current local scope (head = 1), 0 when it
// is not there or lies too far down.
uint16_t local_position_of(const Var* v);
// The record at a position of the current local scope, or null.
inline Var* local_record_at(uint16_t pos) {
    Var* r = vm.local_scope;
    for (uint16_t i = 1; r && i < pos; ++i) r = r->next;
    return r;
}

// A variable holding a bare number that nothing intercepts: reads and
// writes may use its number field directly.
inline bool plain_number_var(const Var* v) {
    // One test instead of eight branches.
    uintptr_t any = reinterpret_cast<uintptr_t>(v->data) | reinterpret_cast<uintptr_t>(v->read_proc) |
                    reinterpret_cast<uintptr_t>(v->write_proc) | reinterpret_cast<uintptr_t>(v->alias) |
                    reinterpret_cast<uintptr_t>(v->parent) | v->flags | static_cast<uint32_t>(v->elem_type) |
                    v->read_only;
    return any == 0;
}

// The variable of the node's text / of the name at the number's address.
inline Var* node_variable(Node* n) {
    return lookup_variable(n->text, n->text_hash, &n->cached_var, &n->cached_scope, &n->cached_pos);
}
Var* node_first_variable_slow(Node* n);
inline Var* node_first_variable(Node* n) {
    if (__builtin_expect(cached_variable_valid(n->cached_var2, n->cached_scope2, n->text2_hash), 1))
        return n->cached_var2;
    return node_first_variable_slow(n);
}

// The variables of the node as above, or null when the name is not
// defined (nothing is created, nothing reported).
inline Var* node_existing_variable(Node* n) {
    if (__builtin_expect(cached_variable_valid(n->cached_var, n->cached_scope, n->text_hash), 1)) return n->cached_var;
    return lookup_existing_slow(n->text, n->text_hash, &n->cached_var, &n->cached_scope, &n->cached_pos);
}
Var* node_first_existing_slow(Node* n);
inline Var* node_first_existing_variable(Node* n) {
    if (__builtin_expect(cached_variable_valid(n->cached_var2, n->cached_scope2, n->text2_hash), 1))
        return n->cached_var2;
    return node_first_existing_slow(n);
}

// Value push: follows aliases (unless the one-shot no-alias switch is up,
// which it lowers), reads the value and presents owned pointers as text.
Cell* push_variable_value_slow(Var* v);
inline Cell* push_variable_value(Var* v) {
    if (__builtin_expect(plain_number_var(v) && !vm.no_alias, 1)) return push_cell(v->number, nullptr, v, nullptr, 0);
    return push_variable_value_slow(v);
}
// Reference push: the variable itself, no value.
Cell* push_variable_ref(Var* v);
inline uint32_t var_cell_flags(const Var* v) {
    return ((v->flags & VF_MATRIX) ? CF_MATRIX : 0u) | ((v->flags & VF_WIDE) ? CF_WIDE : 0u);
}
// Pointer presentation: a field value that is the address of a block owned
// by the parent reads back as that block (text).
void present_pointer(const Var* v, Value& value);

// The variable a built-in argument names: the cell's variable, else the
// variable named by its text (a number is first turned into text),
// resolved or created as undeclared in the current local scope.
Var* cell_variable(const Cell* c);

}  // namespace zal
