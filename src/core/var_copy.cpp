/*
 * Copies whole variables. copy_by_kind picks a routine from the source's flags. Arrays, structures
 * and matrices share copy_buffer_value, which clears the target and copies the source's shape. It
 * then either points at the source's buffer with aliasing field records, or duplicates the buffer,
 * its owned-block chain and its field records. Lists are copied element by element through
 * element_copy_from, or by reference through the target's alias. A field record is a variable
 * named base.FIELD plus the owner's suffix, whose data points at an offset inside the owner's
 * buffer.
 */
#include "core/var_copy.h"

#include <cstring>
#include <string>

#include "core/list_ops.h"
#include "core/object_lifetime.h"
#include "core/owned_blocks.h"
#include "core/scope.h"
#include "core/typed_slot.h"
#include "core/var_names.h"
#include "platform/arena.h"

namespace zal {

namespace {

}  // namespace

// Drops the last character, the suffix, so "POINT$" gives "POINT".
std::string name_base(const Var* v) {
    std::string n = v && v->name ? v->name : "";
    if (!n.empty()) n.pop_back();
    return n;
}

char name_suffix(const Var* v) {
    size_t n = v && v->name ? std::strlen(v->name) : 0;
    // A variable without a name gets '$'.
    return n ? v->name[n - 1] : '$';
}

FieldDesc* make_fields(Var* owner, const std::string& base, Var* scope, const FieldDesc* src, char* buffer,
                       uint32_t shift) {
    FieldDesc* head = nullptr;
    FieldDesc* tail = nullptr;
    for (const FieldDesc* d = src; d; d = d->next) {
        if (!d->field || !d->field->name) continue;
        const char* dot = std::strchr(d->field->name, '.');
        // The part after the first dot is kept. With base "Q", the source field "P.IN.X$" becomes
        // "Q.IN.X", ending in the owner's suffix.
        std::string name = base + "." + (dot ? dot + 1 : d->field->name);
        name.back() = name_suffix(owner);
        Var* f = create_variable(scope, name.c_str(), true);
        if (!f) continue;
        Var* sf = d->field;
        f->parent = owner;
        f->elem_type = d->type;
        f->field_offset = d->offset + shift;
        f->data = buffer ? buffer + d->offset + shift : nullptr;
        f->elem_count = sf->elem_count;
        f->dims = sf->dims;
        std::memcpy(f->extents, sf->extents, sizeof f->extents);
        f->read_proc = sf->read_proc;
        f->write_proc = sf->write_proc;
        f->column_major = sf->column_major;
        if (owner->flags & VF_PUBLIC) f->flags |= VF_PUBLIC;
        // The recursion keeps the same base and shift because the nested names already carry the
        // path after the first dot.
        if (sf->fields) f->fields = make_fields(owner, base, scope, sf->fields, buffer, shift);
        auto* nd = static_cast<FieldDesc*>(arena::alloc(heap_for_var(owner), sizeof(FieldDesc)));
        if (!nd) continue;
        *nd = {f, d->type, d->offset + shift, d->count, tail, nullptr};
        if (tail) tail->next = nd;
        else head = nd;
        tail = nd;
    }
    return head;
}

namespace {

void* duplicate_bytes(Var* owner, const void* data, long size) {
    // At least one byte is allocated, so a zero size still yields a distinct block.
    void* copy = arena::alloc(heap_for_var(owner), size > 0 ? size : 1);
    if (copy && size > 0) std::memcpy(copy, data, size);
    return copy;
}

// Prepares a target for a new value; a list target's current element
// gives its old value up first.
void prepare_target(Var* target) {
    if ((target->flags & VF_LIST) && target->current) list_clear_current_value(target);
    reset_variable(target, true, true);
}

void finish_target(Var* target) {
    // A list target writes its new value back into its current element.
    if ((target->flags & VF_LIST) && target->current) list_store_back(target);
}

// Only the shape and the access procedures are copied; data and flags are set by the caller.
void copy_shape(Var* target, const Var* source) {
    target->elem_type = source->elem_type;
    target->elem_count = source->elem_count;
    target->dims = source->dims;
    std::memcpy(target->extents, source->extents, sizeof target->extents);
    target->read_proc = source->read_proc;
    target->write_proc = source->write_proc;
    target->column_major = source->column_major;
}

}  // namespace

FieldDesc* make_field_records(Var* target, const FieldDesc* source_fields, char* buffer) {
    Var* scope = target->scope ? target->scope : target;
    return make_fields(target, name_base(target), scope, source_fields, buffer, 0);
}

void repoint_field_records(FieldDesc* fields, char* buffer) {
    for (FieldDesc* d = fields; d; d = d->next)
        if (d->field) {
            d->field->data = buffer ? buffer + d->offset : nullptr;
            if (d->field->fields) repoint_field_records(d->field->fields, buffer);
        }
}

static void copy_buffer_value(Var* target, Var* source, bool by_reference, uint32_t kind_flags) {
    // Copying onto itself must return early, because prepare_target would free the very value
    // being copied.
    if (target == source) return;
    prepare_target(target);
    copy_shape(target, source);
    if (by_reference) {
        // The shared buffer is not flagged VF_OWNS_DATA, so the target does not free it when
        // reset.
        target->data = source->data;
        target->flags |= kind_flags;
        if (source->fields) {
            // The target's fields stand for the source's fields.
            Var* scope = target->scope ? target->scope : target;
            target->fields = make_fields(target, name_base(target), scope, source->fields,
                                         static_cast<char*>(source->data), 0);
            FieldDesc* s = source->fields;
            // Fields are paired by position, and each target field aliases its source field; the
            // loop stops at the end of the shorter chain.
            for (FieldDesc* d = target->fields; d && s; d = d->next, s = s->next) d->field->alias = s->field;
        }
    } else if (source->data) {
        // The size comes from the shape (elements, structure size or buffer). owned_duplicate
        // moves each slot to the same offset in the copy and writes the address of the copied
        // block there.
        long size = buffer_bytes(source);
        target->data = duplicate_bytes(target, source->data, size);
        if (target->data) {
            target->flags |= kind_flags | VF_OWNS_DATA;
            target->owned = owned_duplicate(source->owned, source->data, target->data, size, heap_for_var(target));
            if (source->fields)
                target->fields = make_field_records(target, source->fields, static_cast<char*>(target->data));
        }
    } else {
        target->flags |= kind_flags;
    }
    finish_target(target);
}

void copy_array(Var* target, Var* source, bool by_reference) {
    copy_buffer_value(target, source, by_reference,
                      source->flags & (VF_STRUCTURE | VF_STRUCTURE_ARRAY | VF_OBJECT_ELEMENTS | VF_WIDE));
}

void copy_structure(Var* target, Var* source, bool by_reference) {
    copy_buffer_value(target, source, by_reference, VF_STRUCTURE);
}

void copy_matrix(Var* target, Var* source, bool by_reference) {
    copy_buffer_value(target, source, by_reference, VF_MATRIX);
}

void element_copy_from(Var* list, ListElement* target, const ListElement* source) {
    // The target's old value is cleared first; the copy below starts shallow and is then made deep
    // for owned data.
    element_set_copy(list, target, nullptr, 0, 0, nullptr);
    arena::Heap* heap = heap_for_var(list);
    target->number = source->number;
    target->data = source->data;
    target->flags = source->flags;
    target->iterator = nullptr;
    ElementExtra* x = nullptr;
    if (source->extra) {
        if ((x = element_extra_for_write(target))) {
            *x = *source->extra;
            // The owned chain and fields are cleared so the copy never shares them with the
            // source; they are rebuilt only when the data is duplicated.
            x->owned = nullptr;
            x->fields = nullptr;
        }
    }
    if (source->data && (source->flags & (VF_OWNS_DATA | VF_OBJECT))) {
        long size = value_size(source->data);
        target->data = arena::alloc(heap, size > 0 ? size : 1);
        if (target->data && size > 0) std::memcpy(target->data, source->data, size);
        if (target->data && x) {
            const ElementExtra& from = *source->extra;
            x->owned = owned_duplicate(from.owned, source->data, target->data, size, heap);
            if (from.fields) x->fields = make_field_records(list, from.fields, static_cast<char*>(target->data));
        }
        // An object value's copy is not marked as owning its data.
        if (source->flags & VF_OBJECT) target->flags &= ~VF_OWNS_DATA;
    }
    element_mark_changed(target);
}

void copy_list(Var* target, Var* source, bool by_reference) {
    if (target == source) return;
    ListElement* source_current = source->current;
    if (by_reference) {
        // The target reaches the chain through its alias; sharing the
        // chain itself would let a reset of the target free the source's
        // elements.
        reset_variable(target, false, true);
        target->flags |= VF_LIST;
        target->alias = source;
        return;
    }
    ListElement* first = list_head(source);
    // The source's current position carries over: if the source's current element was its third,
    // the target's third becomes current.
    list_reset(target);
    ListElement* new_current = nullptr;
    for (ListElement* e = first; e; e = e->next) {
        ListElement* copy = list_append_value(target, nullptr, 0, 0, nullptr);
        // A failed append ends the copy, leaving the target shorter than the source.
        if (!copy) break;
        element_copy_from(target, copy, e);
        if (e == source_current) new_current = copy;
    }
    list_make_current(target, new_current ? new_current : list_head(target));
}

bool copy_by_kind(Var* target, Var* source, bool by_reference) {
    if (!target || !source) return false;
    // Lists are tested first. An array counts only when it is not a field (no parent); a field
    // falls through to the structure and matrix tests.
    if (source->flags & VF_LIST) copy_list(target, source, by_reference);
    else if (source->elem_count && !source->parent) copy_array(target, source, by_reference);
    else if (source->flags & VF_STRUCTURE) copy_structure(target, source, by_reference);
    else if (source->flags & VF_MATRIX) copy_matrix(target, source, by_reference);
    else if (source->flags & VF_OBJECT) object_copy(target, source, by_reference);
    else return false;
    return true;
}

}  // namespace zal
