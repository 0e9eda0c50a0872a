// Name resolution, creation, value access and lifetime of variable records.
#pragma once
#include <cstddef>
#include <cstdint>
#include "core/variable.h"

namespace zal {

struct App;

bool is_valid_var_name(const char* name);

// Resolves a name through object members, local scope, application
// globals, shared list and dotted members. hash 0 means "compute it".
Var* find_variable(const char* name, uint32_t hash = 0);
// First record of the list (head included) whose hash matches.
Var* find_in_list(Var* head, const char* name);
Var* find_in_list_hash(Var* head, uint32_t hash);
// First named record of the list whose hash and namespace both match.
Var* find_in_list_ns(Var* head, uint32_t hash, uint32_t ns);
Var* choose_creation_scope(Var* proposed, const char* name);
Var* create_variable(Var* scope, const char* name, bool reuse);
// Counts the names made in a global list or the shared list (it only grows).
extern uint32_t g_global_names_made;
Var* create_undeclared_variable(Var* scope, const char* name);
// Find or create (reuse, from the current local scope) and set the value.
Var* define_variable(const char* name, void* data, double number, void* slot, long size);

// size: bytes to copy; -1 adopts the buffer without a copy.
void set_value(Var* v, void* data, double number, void* slot, long size);
struct Value {
    void* data;
    double number;
};
Value get_value(Var* v, void* slot);
void free_value(Var* v, bool keep_list);
void reset_variable(Var* v, bool keep_list, bool keep_parent);
// The same, with what it does to a bare number done here without the call.
inline void reset_variable_quick(Var* v, bool keep_list, bool keep_parent) {
    if (v->flags || v->data) return reset_variable(v, keep_list, keep_parent);
    v->read_only = 0;
    v->number = 0;
    v->read_proc = v->write_proc = nullptr;
    v->class_hash = 0;
    v->alias = nullptr;
}
void clear_scope(Var* head, bool release);
void free_scope_records(App* app, Var* head);
void move_to_list(Var* target_head, Var* v, bool keep_scope);
// The vartype number; with_list_test false gives ltype.
int variable_kind(const Var* v, bool with_list_test = true);

// Follows alias links to the last record of the chain. The walk is
// bounded so that a reference cycle made by a program cannot hang it.
inline Var* resolve_alias(Var* v) {
    for (int steps = 0; v && v->alias && steps < 256; ++steps) v = v->alias;
    return v;
}

// The shared list (names ending in '%'): its first record, or null.
extern Var* g_shared_list;

}  // namespace zal
