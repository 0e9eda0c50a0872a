// Variable lookups and pushes shared by push, binding and assignment nodes.
#include <cstring>
#include "platform/arena.h"
#include "vm/node_chain.h"
#include "core/var_names.h"
#include "vm/var_access.h"

namespace zal {

uint16_t local_position_of(const Var* v) {
    constexpr uint16_t kFarthest = 4096;
    uint16_t pos = 1;
    for (const Var* r = vm.local_scope; r && pos < kFarthest; r = r->next, ++pos)
        if (r == v) return pos;
    return 0;
}

static Var* lookup_and_cache(const char* name, uint32_t hash, Var** cached_var, Var** cached_scope,
                             uint16_t* cached_pos, bool create) {
    if (!name) return nullptr;
    // Outside methods the local scope is searched first: the record at the
    // remembered position is the one a search would find when it carries
    // the name (names are unique within a scope).
    if (*cached_pos && !vm.object && vm.local_scope) {
        Var* r = local_record_at(*cached_pos);
        if (r && r->name && r->hash == hash && r->ns == lookup_namespace()) {
            *cached_var = r;
            *cached_scope = r->scope;
            return r;
        }
    }
    Var* v = find_variable(name, hash);
    if (!v && create) v = create_undeclared_variable(vm.local_scope, name);
    if (v) {
        *cached_var = v;
        // The record's own list: a local found while a method runs belongs to
        // that activation only (a recursive call has another one).
        *cached_scope = v->scope;
        *cached_pos = !vm.object && v->scope == vm.local_scope && v->hash == hash ? local_position_of(v) : 0;
    }
    return v;
}

Var* lookup_variable_slow(const char* name, uint32_t hash, Var** cached_var, Var** cached_scope,
                          uint16_t* cached_pos) {
    return lookup_and_cache(name, hash, cached_var, cached_scope, cached_pos, true);
}

Var* lookup_existing_slow(const char* name, uint32_t hash, Var** cached_var, Var** cached_scope,
                          uint16_t* cached_pos) {
    return lookup_and_cache(name, hash, cached_var, cached_scope, cached_pos, false);
}

Var* node_first_existing_slow(Node* n) {
    const char* name = node_first_text(n);
    if (!name) return nullptr;
    if (!n->text2_hash) n->text2_hash = name_hash_upper(name);
    return lookup_existing_slow(name, n->text2_hash, &n->cached_var2, &n->cached_scope2, &n->cached_pos2);
}

Var* node_first_variable_slow(Node* n) {
    const char* name = node_first_text(n);
    if (!name) return nullptr;
    if (!n->text2_hash) n->text2_hash = name_hash_upper(name);
    return lookup_variable(name, n->text2_hash, &n->cached_var2, &n->cached_scope2, &n->cached_pos2);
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

Cell* push_variable_value_slow(Var* v) {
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
