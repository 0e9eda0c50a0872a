// Variable lookups and pushes shared by push, binding and assignment nodes.
#include <cstring>
#include "platform/arena.h"
#include "vm/node_chain.h"
#include "vm/var_access.h"

namespace zal {

Var* lookup_variable_slow(const char* name, uint32_t hash, Var** cached_var, Var** cached_scope) {
    if (!name) return nullptr;
    Var* v = find_variable(name, hash);
    if (!v) v = create_undeclared_variable(vm.local_scope, name);
    if (v) {
        *cached_var = v;
        *cached_scope = vm.object ? vm.object : v->scope;
    }
    return v;
}

Var* node_variable(Node* n) {
    return lookup_variable(n->text, n->text_hash, &n->cached_var, &n->cached_scope);
}

Var* node_first_variable(Node* n) {
    const char* name = node_first_text(n);
    if (!name) return nullptr;
    if (!n->text2_hash) n->text2_hash = name_hash_upper(name);
    return lookup_variable(name, n->text2_hash, &n->cached_var2, &n->cached_scope2);
}

void present_pointer(const Var* v, Value& value) {
    if (value.data || value.number == 0 || !v->parent) return;
    void* address = arena::pointer_from(value.number);
    for (OwnedBlock* b = v->parent->owned; b; b = b->next)
        if (b->block == address) {
            value.data = address;
            value.number = 0;
            return;
        }
}

Cell* push_variable_value(Var* v) {
    if (plain_number_var(v) && !vm.no_alias) return push_cell(v->number, nullptr, v, nullptr, 0);
    if (vm.no_alias) vm.no_alias = 0; else v = resolve_alias(v);
    Value value = get_value(v, nullptr);
    present_pointer(v, value);
    return push_cell(value.number, value.data, v, nullptr, var_cell_flags(v));
}

Cell* push_variable_ref(Var* v) {
    vm.no_alias = 0;
    return push_cell(0, nullptr, v, nullptr, var_cell_flags(v));
}

Var* cell_variable(const Cell* c) {
    if (c->var) return c->var;
    const char* name = cell_text(c);
    if (!name || !*name) return nullptr;
    Var* v = find_variable(name, 0);
    if (!v) v = create_undeclared_variable(vm.local_scope, name);
    return v;
}

}  // namespace zal
