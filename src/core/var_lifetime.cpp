// Freeing and resetting values, clearing scopes and moving records
// between scope lists.
#include "core/class_hooks.h"
#include "core/list_element.h"
#include "core/owned_blocks.h"
#include "core/scope.h"
#include "platform/arena.h"
#include "vm/machine.h"
#include "vm/runtime_error.h"

namespace zal {

// Field records point into the structure's buffer: once it is gone they
// must not.
static void detach_field_records(Var* v) {
    // Recurses into nested structures so no field at any depth keeps a pointer into the freed
    // buffer.
    for (FieldDesc* d = v->fields; d; d = d->next)
        if (d->field) {
            if (d->field->fields) detach_field_records(d->field);
            d->field->data = nullptr;
        }
}

// For a list, keep_list false frees the whole element chain and drops the type flags, while true
// only forgets the buffer the current element owns; otherwise an owned buffer is freed (objects
// through destroy_object) together with its owned blocks. The alias is always cleared.
void free_value(Var* v, bool keep_list) {
    if (!v) return;
    if (v->flags & VF_LIST) {
        if (!keep_list) {
            detach_field_records(v);
            list_free_chain(v);
            v->current = v->pending = nullptr;
            v->fields = nullptr;
            v->elem_version = 0;
            v->data = nullptr;
            v->owned = nullptr;
            v->flags &= ~(VF_OWNS_DATA | VF_OBJECT | VF_STRUCTURE | VF_MATRIX | VF_WIDE);
        } else {
            // The buffer belongs to the current element.
            v->data = nullptr;
            v->owned = nullptr;
            v->flags &= ~VF_OWNS_DATA;
        }
        v->alias = nullptr;
        return;
    }
    if ((v->flags & VF_OWNS_DATA) && v->data) {
        if (v->flags & VF_OBJECT) {
            destroy_object(v);
        } else {
            if (v->flags & VF_STRUCTURE) detach_field_records(v);
            arena::free(v->data);
        }
        v->data = nullptr;
        v->flags &= ~VF_OWNS_DATA;
        owned_free_all(v->owned);
    } else if (v->flags & VF_OBJECT) {
        // SELF$ shares the class name its method's scope head keeps.
        bool shared_name = v->scope && v->scope != v && v->data == v->scope->data;
        if (!(v->flags & VF_OWNS_DATA) && !shared_name) arena::free(v->data);
        v->data = nullptr;
        v->flags &= ~VF_OBJECT;
    }
    v->alias = nullptr;
}

// The chain is detached from v first; each field record except v itself is reset, then the
// descriptor freed. Field records stay linked in their scope list.
static void free_field_descriptors(Var* v) {
    FieldDesc* d = v->fields;
    v->fields = nullptr;
    while (d) {
        FieldDesc* next = d->next;
        if (d->field && d->field != v) reset_variable(d->field, false, false);
        arena::free(d);
        d = next;
    }
}

// A record with no flags and no data only has its number, protection, procedures, class and alias
// cleared. Otherwise the value, descriptors and owned blocks go and every shape field is zeroed;
// VF_PUBLIC survives, VF_LIST too with keep_list, and then the current element is loaded back so
// the variable shows it again.
void reset_variable(Var* v, bool keep_list, bool keep_parent) {
    if (!v) return;
    if (!v->flags && !v->data) {
        v->read_only = 0;
        v->number = 0;
        v->read_proc = v->write_proc = nullptr;
        v->class_hash = 0;
        v->alias = nullptr;
        return;
    }
    bool list = v->flags & VF_LIST;
    // The value is freed when aliased, when a list is dropped, or when a non-list has data.
    if (v->alias || (list && !keep_list) || (v->data && !list)) free_value(v, false);
    if (list) v->fields = nullptr;   // descriptors of list elements belong to the elements
    else free_field_descriptors(v);
    v->data = nullptr;
    v->number = 0;
    if (!keep_parent) v->parent = nullptr;
    v->class_hash = 0;
    v->elem_count = 0;
    v->dims = 0;
    for (uint32_t& e : v->extents) e = 0;
    v->field_offset = 0;
    v->elem_type = 0;
    if (!list || !keep_list) owned_free_all(v->owned);
    v->owned = nullptr;
    v->read_only = 0;
    v->read_proc = v->write_proc = nullptr;
    v->column_major = 0;
    v->alias = nullptr;
    v->flags = (v->flags & VF_PUBLIC) | (list && keep_list ? uint32_t{VF_LIST} : 0u);
    if (list && keep_list && v->current) list_load(v);
}

// Without release, records are reset but keep their names. With release, records are torn down
// from the tail back to the head, head included; freeing the name marks each record free for
// create_variable to reuse while it stays linked.
void clear_scope(Var* head, bool release) {
    if (!head) return;
    if (!release) {
        for (Var* r = head->next; r; r = r->next) reset_variable_quick(r, false, false);
        return;
    }
    Var* tail = head;
    while (tail->next) tail = tail->next;
    for (Var* r = tail;; r = r->prev) {
        if ((r->flags & VF_OBJECT) && (r->flags & VF_OWNS_DATA)) destroy_object(r);
        if (r->flags & (VF_OWNS_DATA | VF_LIST)) free_value(r, false);
        arena::free(r->name);
        r->name = nullptr;
        r->hash = 0;
        reset_variable(r, false, false);
        if (r == head || !r->prev) break;
    }
}

// For an application list the head record survives with its chain cut off; with no application the
// list is the shared one and its head is freed too, clearing g_shared_list and the error records.
// Only names and records are freed here, not values.
void free_scope_records(App* app, Var* head) {
    if (!head) return;
    bool shared = !app;
    Var* r = shared ? head : head->next;
    if (!shared) head->next = nullptr;
    while (r) {
        Var* next = r->next;
        arena::free(r->name);
        arena::free(r);
        r = next;
    }
    if (shared && g_shared_list == head) g_shared_list = nullptr;
    if (shared) forget_error_records();
}

// Removing the head of the local or shared list makes the next record the head, repointing every
// later record's scope; with no next record that head becomes null.
static void unlink_record(Var* v) {
    Var* next = v->next;
    if (v->prev) v->prev->next = next;
    if (next) next->prev = v->prev;
    bool was_local_head = v == vm.local_scope;
    bool was_shared_head = v == g_shared_list;
    if (was_local_head || was_shared_head) {
        for (Var* r = next; r; r = r->next) r->scope = next;
        if (was_local_head) vm.local_scope = next;
        if (was_shared_head) g_shared_list = next;
    }
    v->prev = v->next = nullptr;
}

void move_to_list(Var* target_head, Var* v, bool keep_scope) {
    // A record already in the target, or the target itself, is left alone.
    if (!v || !target_head || v->scope == target_head || v == target_head) return;
    bool was_local_head = v == vm.local_scope;
    unlink_record(v);
    Var* tail = target_head;
    while (tail->next) tail = tail->next;
    tail->next = v;
    v->prev = tail;
    v->scope = target_head;
    ++g_global_names_made;   // a declaration may make a global of it
    // When v was the only local record, local_scope points at v again unless keep_scope is set.
    if (was_local_head && !vm.local_scope && !keep_scope) vm.local_scope = v;
    // Field records of a structure follow it into the target list.
    if (v->flags & VF_STRUCTURE)
        for (FieldDesc* d = v->fields; d; d = d->next)
            if (d->field) move_to_list(target_head, d->field, keep_scope);
}

}  // namespace zal
