// = and its rules by the kinds of target and value.
#include <cstring>
#include "core/list_element.h"
#include "core/object_lifetime.h"
#include "core/scope.h"
#include "platform/arena.h"
#include "platform/text.h"
#include "vm/assignment.h"
#include "vm/var_access.h"
#include "vm/vm_hooks.h"

namespace zal {

// Arena blocks report their own size; other data is measured as text plus terminator, so narrow
// "ab" gives 3 and wide "ab" gives 6.
long value_size(const void* data, bool wide) {
    if (!data) return 0;
    long size = arena::block_size(data);
    if (size >= 0) return size;
    if (wide) return static_cast<long>((wide_length(static_cast<const char16_t*>(data)) + 1) * sizeof(char16_t));
    return static_cast<long>(std::strlen(static_cast<const char*>(data)) + 1);
}

void push_assigned_value(Var* v) {
    if (!vm.assign_push) return;
    vm.assign_push = 0;
    push_variable_value(v);
}

// A target that is not a list element is always accepted, and a list target without a slot also
// drops its pending element. For an element target, the cell's element must still be in the list;
// a null element matched against a null pending gives false.
bool aim_at_element(Var* v, const Cell& target) {
    if (!(target.flags & CF_LIST_ELEMENT) || !v || !(v->flags & VF_LIST)) {
        if (!target.slot) forget_pending_element(v);
        return true;
    }
    if (target.element == v->pending) return v->pending != nullptr;
    for (ListElement* e = list_head(v); e; e = e->next)
        if (e == target.element) {
            v->pending = e;
            return true;
        }
    return false;
}

void push_assigned_element(Var* v, const Cell& target, const Cell& stored) {
    if (!vm.assign_push) return;
    vm.assign_push = 0;
    // A slot is re-read so that the pushed cell refers back to the variable; a list element pushes
    // the stored value, with a number of 0 when it carries data.
    if (target.slot) {
        Value value = get_value(v, target.slot);
        present_pointer(v, value);
        push_cell(value.number, value.data, v, target.slot, var_cell_flags(v));
        return;
    }
    push_cell(stored.data ? 0 : stored.number, stored.data, nullptr, nullptr, stored.flags & CF_WIDE);
}

static bool is_array(const Var* v) { return v->elem_count > 0; }

static bool copies_by_kind(const Var* s) {
    return (s->flags & (VF_STRUCTURE | VF_MATRIX | VF_OBJECT)) || is_array(s);
}

// The value's temporary chain is spliced in front of the variable's owned list, so the variable
// now frees those blocks.
static void adopt_temp_blocks(Var* r, const Cell& value) {
    OwnedBlock* chain = value.temp_blocks;
    if (!chain) return;
    OwnedBlock* tail = chain;
    while (tail->next) tail = tail->next;
    tail->next = r->owned;
    if (r->owned) r->owned->prev = tail;
    r->owned = chain;
}

static void store_from_variable(Var* r, const Cell& t, const Cell& v, long size) {
    Var* s = v.var;
    bool t_ref = t.flags & CF_BYREF, v_ref = v.flags & CF_BYREF;
    // An object stored into an array marks the array as holding object elements and stores only
    // the object's number in the slot.
    if (is_array(r) && (s->flags & VF_OBJECT)) {
        r->flags |= VF_OBJECT_ELEMENTS;
        set_value(r, nullptr, v.number, t.slot, 0);
        return;
    }
    if (!t_ref && !v_ref) {
        // Whole-variable copies of structures, matrices, objects and arrays go to the kind hook;
        // if the hook declines, a plain value copy follows.
        if (!v.slot && !t.slot && copies_by_kind(s) && g_vm_hooks.copy_by_kind(r, s, false)) return;
        set_value(r, v.data, v.number, t.slot, size);
        return;
    }
    if (v_ref || t.slot) {
        set_value(r, v.data, v.number, t.slot, size);
        return;
    }
    // T by reference, V a value: the target takes V as an address.
    if (copies_by_kind(r) && g_vm_hooks.copy_by_kind(r, s, true)) return;
    // The source's own buffer is shared, not copied; clearing VF_OWNS_DATA keeps the target from
    // freeing it.
    if (v.data && v.data == s->data && !(r->flags & VF_LIST)) {
        free_value(r, true);
        r->data = s->data;
        r->number = v.number;
        r->elem_type = s->elem_type;
        r->flags &= ~VF_OWNS_DATA;
        return;
    }
    set_value(r, v.data, v.number, t.slot, size);
}

// An object a call handed over goes to a plain variable, which then owns it.
// Elements, fields and lists hold objects by reference: one stored there is
// taken from the caller's temporaries so that it outlives the statement,
// and lives until freeobject or the end of the program.
static bool take_result_object(Var* r, const Cell& target, const Cell& value) {
    if (!(value.flags & CF_OBJECT_RESULT)) return false;
    Var* head = object_at(value.number);
    // Any addressed or compound target only claims the object so that it survives the statement;
    // it is not given ownership.
    if (target.slot || (target.flags & CF_LIST_ELEMENT) || is_array(r) || (r->flags & (VF_LIST | VF_STRUCTURE)) ||
        r->parent) {
        if (head) claim_result_object(vm.app, head);
        return false;
    }
    if (!head || !claim_result_object(vm.app, head)) return false;
    // A plain variable becomes the object's owner, and true tells the caller the store is done.
    object_refer(r, object_class_name(head), value.number);
    r->flags |= VF_OWNS_DATA;
    return true;
}

void assign_cell(const Cell& target, const Cell& value) {
    bool wide = value.data && (value.flags & CF_WIDE);
    // The size is -1 when the value carries no data.
    long size = value.data ? value_size(value.data, wide) : -1;
    Var* r = target.var;
    if (!r) {
        // A target without a variable is looked up by its narrow text name and created in the
        // local scope if missing; a wide or absent name stores nothing.
        const char* name = target.data && !(target.flags & CF_WIDE) ? static_cast<const char*>(target.data) : nullptr;
        if (!name) return;
        r = find_variable(name, 0);
        if (!r) r = create_undeclared_variable(vm.local_scope, name);
        if (!r) return;
    }
    if ((target.flags & CF_BYREF) && (value.flags & CF_BYREF) && value.var) {
        // Assigning a reference rebinds the target.
        if (!value.slot && value.var != r) r->alias = value.var;
        push_assigned_value(r);
        return;
    }
    r = resolve_alias(r);
    if (!aim_at_element(r, target)) {
        push_assigned_element(r, target, value);   // the element is gone: nothing to store into
        return;
    }
    if (take_result_object(r, target, value)) {
        push_assigned_value(r);
        return;
    }
    if (value.var) {
        store_from_variable(r, target, value, size);
    } else if (value.flags & CF_MATRIX) {
        // Matrices are copied through the hook and the target owns the copy; when no copy is made,
        // only the number is stored.
        void* copy = value.data ? g_vm_hooks.matrix_copy(value.data) : nullptr;
        set_value(r, copy, value.number, target.slot, copy ? -1 : 0);
        if (copy) r->flags |= VF_MATRIX | VF_OWNS_DATA;
    } else {
        set_value(r, value.data, value.number, target.slot, size);
        adopt_temp_blocks(r, value);
    }
    // The wide flag follows the stored text only for whole, non-array values; a number assignment
    // leaves it unchanged.
    if (!target.slot && !r->elem_type && value.data && !(value.flags & CF_MATRIX)) {
        if (wide) r->flags |= VF_WIDE; else r->flags &= ~VF_WIDE;
    }
    // A nested matrix read from a matrix item is stored as a matrix.
    if (!target.slot && !r->elem_type && value.var && (value.flags & CF_MATRIX) && r->data && !(r->flags & VF_LIST))
        r->flags |= VF_MATRIX;
    // Element stores push through the element path, so the pushed value is the element's rather
    // than the whole variable's.
    if (target.slot || (target.flags & CF_LIST_ELEMENT)) push_assigned_element(r, target, value);
    else push_assigned_value(r);
}

}  // namespace zal
