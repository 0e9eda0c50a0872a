// List elements: allocation, linking, deletion, versions and the
// mirroring between a list variable and its current element.
#include <cstring>

#include "core/foreach.h"
#include "core/list_element.h"
#include "core/owned_blocks.h"
#include "core/scope.h"
#include "core/typed_slot.h"
#include "core/var_copy.h"
#include "core/var_names.h"
#include "platform/arena.h"

namespace zal {

// Readers of elements that have no extra part get these defaults, so they need no null check.
static const ElementExtra kNoExtra{};
static uint32_t g_element_version = 0;

const ElementExtra& element_extra(const ListElement* e) {
    ElementExtra* x = e->extra;
    return x ? *x : kNoExtra;
}

ElementExtra* element_extra_for_write(ListElement* e) {
    // The extra part is made only when it is first written, from the heap the element lives in.
    if (!e->extra) e->extra = static_cast<ElementExtra*>(arena::alloc(arena::heap_of(e), sizeof(ElementExtra)));
    return e->extra;
}

// One counter for all elements: a variable that stands on an element
// compares the version it loaded with the element's.
void element_mark_changed(ListElement* e) {
    // Zero is skipped when the counter wraps, so 0 stays the version of "nothing loaded", which
    // list_load sets when there is no current element.
    if (++g_element_version == 0) g_element_version = 1;
    e->version = g_element_version;
}

// The chain's ends and length are kept in the variable; a list without a
// current element has no chain. A variable put on another's chain by hand
// has no ends of its own and walks from its current element.
static bool ends_known(const Var* list) {
    // The stored ends are used only when both are set and really are ends. Otherwise callers walk
    // from current.
    return list->list_first && list->list_last && !list->list_first->prev && !list->list_last->next;
}

ListElement* list_head(const Var* list) {
    ListElement* e = list ? list->current : nullptr;
    if (!e) return nullptr;
    if (ends_known(list)) return list->list_first;
    while (e->prev) e = e->prev;
    return e;
}

ListElement* list_tail(const Var* list) {
    ListElement* e = list ? list->current : nullptr;
    if (!e) return nullptr;
    if (ends_known(list)) return list->list_last;
    while (e->next) e = e->next;
    return e;
}

int list_chain_length(const Var* list) {
    if (!list || !list->current) return 0;
    // The stored length is trusted only with known ends; otherwise the chain is counted by walking
    // from the head.
    if (ends_known(list)) return static_cast<int>(list->list_length);
    int n = 0;
    for (ListElement* e = list_head(list); e; e = e->next) ++n;
    return n;
}

ListElement* list_new_element(Var* list) {
    return static_cast<ListElement*>(arena::alloc(heap_for_var(list), sizeof(ListElement)));
}

static void start_chain(Var* list, ListElement* e) {
    list->list_first = list->list_last = e;
    list->list_length = 1;
}

void list_link_after(Var* list, ListElement* after, ListElement* e) {
    // A null anchor links at the head. With an empty chain, e becomes the only element through
    // start_chain.
    if (!after) {
        ListElement* head = list_head(list);
        e->next = head;
        if (!head) return start_chain(list, e);
        head->prev = e;
        list->list_first = e;
        ++list->list_length;
        return;
    }
    e->prev = after;
    e->next = after->next;
    if (after->next) after->next->prev = e;
    after->next = e;
    // Moves the stored tail only when e was linked after it.
    if (list->list_last == after) list->list_last = e;
    ++list->list_length;
}

void list_link_before(Var* list, ListElement* before, ListElement* e) {
    // A null anchor appends after the tail. With an empty chain, e becomes the only element.
    if (!before) {
        ListElement* tail = list_tail(list);
        e->prev = tail;
        if (!tail) return start_chain(list, e);
        tail->next = e;
        list->list_last = e;
        ++list->list_length;
        return;
    }
    e->next = before;
    e->prev = before->prev;
    if (before->prev) before->prev->next = e;
    before->prev = e;
    // Moves the stored head only when e was linked before it.
    if (list->list_first == before) list->list_first = e;
    ++list->list_length;
}

void list_unlink(Var* list, ListElement* e) {
    if (list->list_first == e) list->list_first = e->next;
    if (list->list_last == e) list->list_last = e->prev;
    // The guard keeps the length from wrapping below zero when the stored count is not kept.
    if (list->list_length) --list->list_length;
    if (e->prev) e->prev->next = e->next;
    if (e->next) e->next->prev = e->prev;
    e->prev = e->next = nullptr;
}

static void free_descriptors(FieldDesc* d) {
    while (d) {
        FieldDesc* next = d->next;
        arena::free(d);
        d = next;
    }
}

// Frees what the element owns (its extra parts included); the element
// keeps its links, iteration and version.
static void element_release_value(ListElement* e) {
    // Data is freed only when the element owns it or holds an object; borrowed data is left alone.
    if (e->data && ((e->flags & VF_OWNS_DATA) || (e->flags & VF_OBJECT))) arena::free(e->data);
    if (ElementExtra* x = e->extra) {
        owned_free_all(x->owned);
        free_descriptors(x->fields);
        arena::free(x);
    }
}

// Frees what the element owns and leaves it without value.
static void element_free_value(ListElement* e) {
    // After the release the fields are cleared, so the element keeps no pointers into freed
    // memory.
    element_release_value(e);
    e->number = 0;
    e->data = nullptr;
    e->extra = nullptr;
    e->flags = 0;
}

void list_detach_fields(Var* list) {
    // Each field variable's data pointer is nulled so none points into a buffer that is about to
    // be freed or replaced.
    for (FieldDesc* d = list->fields; d; d = d->next)
        if (d->field) d->field->data = nullptr;
    list->fields = nullptr;
}

void list_clear_current_value(Var* list) {
    if (!list->current) return;
    list_detach_fields(list);
    element_free_value(list->current);
    // A new version makes other variables standing on this element reload on their next
    // list_refresh.
    element_mark_changed(list->current);
    list_load(list);
}

void list_delete_element(Var* list, ListElement* e) {
    ListElement* prev = e->prev;
    ListElement* next = e->next;
    list_unlink(list, e);
    // Loops standing on the element move on to its old neighbours.
    e->prev = prev;
    e->next = next;
    loop_states_element_deleted(e);
    element_free_value(e);
    arena::free(e);
}

void list_free_chain(Var* list) {
    ListElement* e = list_head(list);
    // The variable is emptied before the walk, so nothing reachable from it points at freed
    // elements.
    list->current = list->pending = nullptr;
    list->list_first = list->list_last = nullptr;
    list->list_length = 0;
    while (e) {
        ListElement* next = e->next;
        if (next) next->prev = nullptr;   // already freed for loops that walk back
        loop_states_element_deleted(e);
        // Only the value is released, not cleared, because the element itself is freed on the next
        // line.
        element_release_value(e);
        arena::free(e);
        e = next;
    }
}

// Each field variable is pointed at its offset inside the element's buffer, or at null without a
// buffer, and takes the list as its parent.
static void point_fields_into(Var* list, FieldDesc* fields, char* buffer) {
    for (FieldDesc* d = fields; d; d = d->next) {
        Var* f = d->field;
        if (!f) continue;
        f->data = buffer ? buffer + d->offset : nullptr;
        f->parent = list;
        f->elem_type = d->type;
        f->field_offset = d->offset;
    }
}

void list_load(Var* v) {
    ListElement* e = v->current;
    // Only the public and list flags belong to the variable; every other flag comes from the
    // element.
    const uint32_t keep = v->flags & (VF_PUBLIC | VF_LIST);
    if (!e) {
        v->data = nullptr;
        v->number = 0;
        v->flags = keep;
        v->elem_type = 0;
        v->elem_count = 0;
        v->dims = 0;
        v->owned = nullptr;
        v->fields = nullptr;
        v->elem_version = 0;
        return;
    }
    const ElementExtra& x = element_extra(e);
    v->data = e->data;
    v->number = e->number;
    v->field_offset = x.field_offset;
    std::memcpy(v->extents, x.extents, sizeof v->extents);
    v->dims = static_cast<uint8_t>(x.dims);
    v->elem_type = x.elem_type;
    v->elem_count = x.elem_count;
    v->flags = keep | (e->flags & ~(VF_PUBLIC | VF_LIST));
    v->owned = x.owned;
    v->fields = x.fields;
    v->read_proc = x.read_proc;
    v->write_proc = x.write_proc;
    v->class_hash = x.class_hash;
    v->column_major = x.column_major;
    v->alias = x.referenced;
    v->elem_version = e->version;
    // Field variables are pointed into the loaded element's data so they read and write that
    // element directly.
    if (x.fields) point_fields_into(v, x.fields, static_cast<char*>(e->data));
}

// Whether the variable's value needs the element's extra parts.
static bool needs_extra(const Var* v) {
    // ORs every part that lives in the extra record; any nonzero part means the element needs one.
    uintptr_t any = v->field_offset | v->dims | static_cast<uint32_t>(v->elem_type) | v->elem_count | v->class_hash |
                    v->column_major | reinterpret_cast<uintptr_t>(v->owned) | reinterpret_cast<uintptr_t>(v->fields) |
                    reinterpret_cast<uintptr_t>(v->read_proc) | reinterpret_cast<uintptr_t>(v->write_proc);
    for (uint32_t extent : v->extents) any |= extent;
    return any != 0;
}

void list_store_back(Var* v) {
    // With pending set, the element was already written by set_value, so the variable only reloads
    // from it.
    if (v->pending) {
        // Element addressing chose an element; set_value has written it.
        v->pending = nullptr;
        list_load(v);
        return;
    }
    ListElement* e = v->current;
    if (!e) return;
    e->data = v->data;
    e->number = v->number;
    // The variable-only flags are stripped, in the same way list_load keeps them out of what it
    // takes from the element.
    e->flags = v->flags & ~(VF_PUBLIC | VF_LIST);
    ElementExtra* x = e->extra;
    // A by-reference element keeps its link (it is not part of the value).
    if (!x && needs_extra(v)) x = element_extra_for_write(e);
    if (x) {
        x->field_offset = v->field_offset;
        std::memcpy(x->extents, v->extents, sizeof x->extents);
        x->dims = v->dims;
        x->elem_type = v->elem_type;
        x->elem_count = v->elem_count;
        x->owned = v->owned;
        x->fields = v->fields;
        x->read_proc = v->read_proc;
        x->write_proc = v->write_proc;
        x->class_hash = v->class_hash;
        x->column_major = v->column_major;
    }
    // The variable records the new version, so list_refresh does not reload its own write.
    element_mark_changed(e);
    v->elem_version = e->version;
}

void list_make_current(Var* list, ListElement* e) {
    list->current = e;
    list->pending = nullptr;
    list_load(list);
}

void list_refresh(Var* v) {
    // Reloads only when the element's version differs from the one loaded, that is when it changed
    // through something else.
    if (v->current && v->current->version != v->elem_version) list_load(v);
}

void element_set_copy(Var* list, ListElement* e, void* data, double number, uint32_t flags, Var* source) {
    // The old value is freed first; with neither data nor source the element ends up holding only
    // the number.
    element_free_value(e);
    arena::Heap* heap = heap_for_var(list);
    e->number = number;
    // An object keeps the source's number and class hash, and its data is duplicated as a text.
    if (source && (source->flags & VF_OBJECT)) {
        e->flags = VF_OBJECT;
        e->number = source->number;
        if (source->class_hash)
            if (ElementExtra* x = element_extra_for_write(e)) x->class_hash = source->class_hash;
        e->data = source->data ? arena::strdup(heap, static_cast<const char*>(source->data)) : nullptr;
    } else if (source && (source->flags & (VF_STRUCTURE | VF_MATRIX) || source->elem_count) && source->data &&
               data == source->data) {
        long size = buffer_bytes(source);
        // A zero-size buffer still gets one byte, so the element's data is not null.
        e->data = arena::alloc(heap, size ? size : 1);
        if (e->data) std::memcpy(e->data, source->data, size);
        e->flags = (source->flags & (VF_STRUCTURE | VF_STRUCTURE_ARRAY | VF_MATRIX | VF_WIDE)) | VF_OWNS_DATA;
        if (ElementExtra* x = element_extra_for_write(e)) {
            x->elem_type = source->elem_type;
            x->elem_count = source->elem_count;
            x->dims = source->dims;
            std::memcpy(x->extents, source->extents, sizeof x->extents);
            x->column_major = source->column_major;
            x->read_proc = source->read_proc;
            x->write_proc = source->write_proc;
            if (e->data) {
                x->owned = owned_duplicate(source->owned, source->data, e->data, size, heap);
                if (source->fields) x->fields = make_field_records(list, source->fields, static_cast<char*>(e->data));
            }
        }
    } else if (data) {
        // Any other data is copied by value_size and the number is dropped, because the element
        // now holds data rather than a number.
        long size = value_size(data);
        e->data = arena::alloc(heap, size ? size : 1);
        if (e->data) std::memcpy(e->data, data, size);
        e->flags = VF_OWNS_DATA | (flags & (VF_WIDE | VF_MATRIX));
        e->number = 0;
    }
    element_mark_changed(e);
    // The variable is reloaded only when the element is its current one.
    if (list->current == e) list_load(list);
}

}  // namespace zal
