// Reading and writing a variable's value: read/write procedures, typed
// slots, owned buffers and list mirroring.
#include <cstring>

#include "core/list_element.h"
#include "core/owned_blocks.h"
#include "core/scope.h"
#include "core/typed_slot.h"
#include "core/var_names.h"
#include "platform/arena.h"
#include "vm/machine.h"
#include "vm/var_access.h"

namespace zal {

namespace {

// Records whose write or read procedure is running: a write or read of
// the same record from inside that procedure does not call it again.
constexpr int kMaxProcNesting = 64;
Var* g_in_procedure[kMaxProcNesting];
int g_in_procedure_count = 0;

bool procedure_running(const Var* v) {
    for (int i = 0; i < g_in_procedure_count; ++i)
        if (g_in_procedure[i] == v) return true;
    return false;
}

bool below_or_at(Cell* top, Cell* base) {
    for (Cell* c = top; c; c = c->down)
        if (c == base) return true;
    return false;
}

// Calls a ReadWrite procedure with (slot, value, reference to the record)
// and returns the value it leaves on the stack.
Value call_value_procedure(Node* proc, Var* v, void* slot, Value value) {
    if (!vm.app || g_in_procedure_count >= kMaxProcNesting || procedure_running(v)) return value;
    Cell* base = vm.app->stack_top;
    push_number(arena::address_of(slot));
    push_cell(value.data ? 0 : value.number, value.data, nullptr, nullptr, 0);
    push_cell(value.number, value.data, v, slot, CF_BYREF);
    g_in_procedure[g_in_procedure_count++] = v;
    run_procedure(vm.app, proc, nullptr);
    --g_in_procedure_count;
    if (vm.app->stack_top != base && below_or_at(vm.app->stack_top, base)) {
        Cell* c = pop_cell();
        value = {c->data, c->number};
        while (vm.app->stack_top != base) pop_cell();
    }
    return value;
}

// A list variable writing into the element that element addressing chose.
void store_into_pending(Var* v, void* data, double number, long size) {
    ListElement* e = v->pending;
    v->pending = nullptr;
    uint32_t flags = data ? (v->flags & VF_WIDE) : 0;
    (void)size;
    element_set_copy(v, e, data, number, flags, nullptr);
    list_load(v);
}

}  // namespace

void set_value(Var* v, void* data, double number, void* slot, long size) {
    if (!v) return;
    if (!data && !slot && plain_number_var(v)) {
        v->number = number;   // a bare number replacing a bare number
        return;
    }
    if (v->read_only) return;
    if (v->write_proc) {
        Value nv = call_value_procedure(v->write_proc, v, slot, {data, number});
        if (nv.data != data) size = nv.data ? value_size(nv.data) : 0;
        data = nv.data;
        number = nv.number;
    }
    if ((v->flags & VF_LIST) && v->pending && !slot) {
        store_into_pending(v, data, number, size);
        return;
    }
    if (slot || v->elem_type) {
        typed_store(v, slot, data, number, size);
    } else {
        if ((v->flags & (VF_OWNS_DATA | VF_OBJECT)) && data != v->data) {
            if (!(v->flags & VF_LIST)) {
                free_value(v, true);
            } else if ((v->flags & VF_OWNS_DATA) && v->data) {
                // The current element's old buffer: the element gets the new one.
                arena::free(v->data);
                owned_free_all(v->owned);
                v->data = nullptr;
                v->flags &= ~VF_OWNS_DATA;
            }
        }
        v->number = number;
        if (data) {
            if (size == -1) {
                v->data = data;
            } else if (data != v->data) {
                long avail = value_size(data);
                if (size <= 0) size = avail;
                void* copy = arena::alloc(heap_for_var(v), size);
                if (copy) std::memcpy(copy, data, size < avail ? size : avail);
                v->data = copy;
                v->flags |= VF_OWNS_DATA;
            }
        } else {
            v->data = nullptr;
        }
    }
    if ((v->flags & VF_LIST) && v->current && !v->alias) list_store_back(v);
}

Value get_value(Var* v, void* slot) {
    if (!v) return {nullptr, 0};
    if ((v->flags & VF_LIST) && v->current) list_refresh(v);
    Value r;
    if (slot) {
        r = typed_load(v, slot);
    } else if (v->elem_type && !(v->flags & VF_STRUCTURE) && (!v->elem_count || v->parent) &&
               !(v->flags & VF_MATRIX)) {
        r = typed_load(v, nullptr);
    } else {
        r = {v->data, v->number};
    }
    if (v->read_proc) r = call_value_procedure(v->read_proc, v, slot, r);
    return r;
}

}  // namespace zal
