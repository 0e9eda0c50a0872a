/*
 * Builds list operations on the element store. Adding an element links it at the tail or before
 * the current element, makes it current and reloads the variable's view from it. Positions are
 * counted by walking the chain from the head. Deleting the current element hands currency to a
 * neighbour. The operations that change currency here also clear pending, so a later store-back
 * writes to the current element.
 */
#include "core/list_ops.h"

#include <cstring>

#include "core/scope.h"

namespace zal {

void list_reset(Var* list) {
    reset_variable(list, false, true);
    list->flags |= VF_LIST;
}

// Returns early when the variable is already a list, so an existing chain survives; list_reset, in
// contrast, always empties it.
void list_ensure(Var* list) {
    if (list->flags & VF_LIST) return;
    reset_variable(list, false, true);
    list->flags |= VF_LIST;
}

static ListElement* add_element(Var* list, bool before_current, void* data, double number, uint32_t flags,
                                Var* source) {
    list_ensure(list);
    ListElement* e = list_new_element(list);
    if (!e) return nullptr;
    // Appending, or inserting into a list without a current element, passes null, which links
    // after the tail or starts a new chain.
    if (before_current && list->current) list_link_before(list, list->current, e);
    else list_link_before(list, nullptr, e);
    list->current = e;
    list->pending = nullptr;
    // Neither data nor source means a plain number: only the number is set, then the variable is
    // reloaded from the element.
    if (!data && !source) {
        // A number: the fresh element is all zero but for it.
        e->number = number;
        element_mark_changed(e);
        list_load(list);
        return e;
    }
    element_set_copy(list, e, data, number, flags, source);   // loads the list, e being current
    return e;
}

ListElement* list_append_value(Var* list, void* data, double number, uint32_t flags, Var* source) {
    return add_element(list, false, data, number, flags, source);
}

ListElement* list_insert_value(Var* list, void* data, double number, uint32_t flags, Var* source) {
    return add_element(list, true, data, number, flags, source);
}

ListElement* list_append_text(Var* list, const char* text) {
    return list_append_value(list, const_cast<char*>(text), 0, 0, nullptr);
}

int list_count(const Var* list) { return list_chain_length(list); }

int list_position(const Var* list, const ListElement* e) {
    int n = 0;
    for (ListElement* p = list_head(list); p; p = p->next, ++n)
        if (p == e) return n;
    return -1;
}

ListElement* list_at(const Var* list, long position) {
    ListElement* e = list_head(list);
    // The walk stops at the tail, so out-of-range positions clamp: with three elements, position
    // 10 gives the third element and a negative position gives the head.
    for (long i = 0; e && e->next && i < position; ++i) e = e->next;
    return e;
}

void list_delete_current(Var* list) {
    ListElement* e = list->current;
    if (!e) return;
    // The neighbour is picked before deletion: deleting c in [a,b,c] makes b current, and deleting
    // the only element leaves none.
    ListElement* next = e->next ? e->next : e->prev;
    if (list->pending == e) list->pending = nullptr;
    // Field variables are detached before the element's buffer is freed, so none is left pointing
    // into it.
    list_detach_fields(list);
    list->current = nullptr;
    list_delete_element(list, e);
    list_make_current(list, next);
}

}  // namespace zal
