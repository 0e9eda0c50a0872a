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
Var* lookup_variable_slow(const char* name, uint32_t hash, Var** cached_var, Var** cached_scope);

inline Var* lookup_variable(const char* name, uint32_t hash, Var** cached_var, Var** cached_scope) {
    Var* v = *cached_var;
    if (v && node_cache_valid(*cached_scope) && v->name) return v;
    return lookup_variable_slow(name, hash, cached_var, cached_scope);
}

// A variable holding a bare number that nothing intercepts: reads and
// writes may use its number field directly.
inline bool plain_number_var(const Var* v) {
    return !v->flags && !v->data && !v->elem_type && !v->read_proc && !v->write_proc && !v->alias &&
           !v->read_only && !v->parent;
}

// The variable of the node's text / of the name at the number's address.
Var* node_variable(Node* n);
Var* node_first_variable(Node* n);

// Value push: follows aliases (unless the one-shot no-alias switch is up,
// which it lowers), reads the value and presents owned pointers as text.
Cell* push_variable_value(Var* v);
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
