/*
 * Runs one step of a FOREACH or FOREACHREV node per call. The first call, when vm.foreach_start is
 * set, positions on the first or last item and pushes a LoopState. Later calls advance from the
 * node's newest state. The end pops that state and jumps to node->target. List loops move the
 * list's cursor and load the loop variable from the element, while array, structure and matrix
 * loops point the loop variable into the collection's buffer by index. Every state also sits in
 * one global list, so deleting a list element can move the loops standing on it.
 */
#include "core/foreach.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/builtin_args.h"
#include "core/list_element.h"
#include "core/matrix_buffer.h"
#include "core/scope.h"
#include "core/typed_slot.h"
#include "core/var_copy.h"
#include "core/var_names.h"
#include "platform/arena.h"
#include "vm/activation.h"

namespace zal {

namespace {

// Head of every live state, newest first; g_state_count counts them.
LoopState* g_all_states = nullptr;
int g_state_count = 0;

// The state goes on front of both the node's own chain and the global chain, so free_state always
// removes the node's newest state.
LoopState* push_state(Node* node, Var* loop_var) {
    auto* s = new LoopState{};
    s->node = node;
    s->loop_var = loop_var;
    s->older = node->loop_states;
    node->loop_states = s;
    s->all_next = g_all_states;
    if (g_all_states) g_all_states->all_prev = s;
    g_all_states = s;
    ++g_state_count;
    note_foreach_state_pushed(node);
    return s;
}

// Only the node's innermost state is freed. The element's iterator mark is cleared only while it
// still names this node.
void free_state(Node* node) {
    LoopState* s = node->loop_states;
    if (!s) return;
    node->loop_states = s->older;
    if (s->all_prev) s->all_prev->all_next = s->all_next;
    else g_all_states = s->all_next;
    if (s->all_next) s->all_next->all_prev = s->all_prev;
    if (s->element && s->element->iterator == node) s->element->iterator = nullptr;
    --g_state_count;
    delete s;
}

// pop_state is false when no state was pushed, for example when a first step finds nothing.
// Jumping to node->target leaves the loop.
void end_loop(Node* node, bool pop_state) {
    if (pop_state && node->loop_states) {
        free_state(node);
        note_foreach_state_popped(node);
    }
    vm.node = node->target;
}

// Drops the view a loop variable had into a buffer.
void release_view(Var* lv) {
    if (lv) reset_variable(lv, false, false);
}

void load_loop_var_from_element(Var* lv, ListElement* e) {
    reset_variable(lv, false, false);
    lv->number = e->number;
    lv->data = e->data;
    // The loop variable keeps its own PUBLIC flag and takes the element's value flags without
    // ownership or LIST, so it never frees the element's data.
    lv->flags = (lv->flags & VF_PUBLIC) | (e->flags & ~(VF_OWNS_DATA | VF_LIST | VF_PUBLIC));
    const ElementExtra& x = element_extra(e);
    lv->elem_type = x.elem_type;
    lv->elem_count = x.elem_count;
    lv->dims = static_cast<uint8_t>(x.dims);
    std::memcpy(lv->extents, x.extents, sizeof lv->extents);
    lv->class_hash = x.class_hash;
    // Objects get their own duplicate of the data, and structures get field records that point
    // into the element's buffer.
    if ((e->flags & VF_OBJECT) && e->data) {
        lv->data = arena::strdup(heap_for_var(lv), static_cast<const char*>(e->data));
    } else if (x.fields && e->data) {
        lv->fields = make_field_records(lv, x.fields, static_cast<char*>(e->data));
    }
}

void step_list(Node* node, Var* list, Var* lv, bool first, bool reverse) {
    ListElement* e;
    LoopState* s = nullptr;
    if (first) {
        e = reverse ? list_tail(list) : list_head(list);
        if (!e) return end_loop(node, false);
    } else {
        s = node->loop_states;
        if (!s) return end_loop(node, false);
        // A deletion has already moved s->element to the neighbour, so the loop stands on it
        // instead of stepping again.
        if (s->restart) {
            s->restart = 0;
            e = s->element;
        } else {
            e = s->element ? (reverse ? s->element->prev : s->element->next) : nullptr;
        }
        if (!e) return end_loop(node, true);
    }
    list_make_current(list, e);
    if (lv && lv != list) load_loop_var_from_element(lv, e);
    // A list looping over its own cursor records no loop variable.
    if (!s) s = push_state(node, lv != list ? lv : nullptr);
    // The mark on the previous element is released only if it still names this node.
    if (s->element && s->element != e && s->element->iterator == node) s->element->iterator = nullptr;
    s->element = e;
    e->iterator = node;
}

bool require_loop_var(Node* node, Var* coll, Var* lv) {
    // Indexed collections need a loop variable distinct from the collection itself.
    if (lv && lv != coll) return true;
    report_runtime_error(false, "Result variable is missing");
    vm.node = node->target;
    return false;
}

// Positions a loop over an indexed collection; false when it ended.
bool next_index(Node* node, Var* lv, bool first, bool reverse, long count, long& index) {
    // Example: a forward loop over 0 items gets index 0, which is outside [0, 0), so it ends
    // without pushing a state. A reverse loop over 3 items starts at index 2.
    if (first) {
        index = reverse ? count - 1 : 0;
        if (index < 0 || index >= count) {
            release_view(lv);
            end_loop(node, false);
            return false;
        }
        release_view(lv);
        push_state(node, lv)->index = index;
        return true;
    }
    LoopState* s = node->loop_states;
    if (!s) {
        end_loop(node, false);
        return false;
    }
    index = s->index + (reverse ? -1 : 1);
    if (index < 0 || index >= count) {
        release_view(lv);
        end_loop(node, true);
        return false;
    }
    s->index = index;
    return true;
}

void step_array(Node* node, Var* arr, Var* lv, bool first, bool reverse) {
    long index;
    // An array without a buffer ends at once; a state is popped only when a later step finds it
    // so.
    if (!arr->data) return end_loop(node, !first);
    if (!next_index(node, lv, first, reverse, arr->elem_count, index)) return;
    uint32_t stride = element_size(arr->elem_type);
    char* element = static_cast<char*>(arr->data) + static_cast<size_t>(index) * stride;
    if (arr->flags & VF_STRUCTURE) {
        // The structure layout and field records are built on the first step only; later steps
        // just repoint them.
        if (first) {
            lv->flags |= VF_STRUCTURE;
            lv->elem_type = arr->elem_type;
            lv->fields = make_field_records(lv, arr->fields, nullptr);
        }
        lv->data = element;
        FieldDesc* src = arr->fields;
        for (FieldDesc* d = lv->fields; d && src; d = d->next, src = src->next) {
            if (!d->field || !src->field || !src->field->data) continue;
            // Column-major arrays keep each field as its own item array, stepped by the field's
            // item size. Row-major arrays interleave records, stepped by the record size kept in
            // elem_type.
            uint32_t step = arr->column_major ? element_size(src->type) : static_cast<uint32_t>(arr->elem_type);
            d->field->data = static_cast<char*>(src->field->data) + static_cast<size_t>(index) * step;
            d->field->parent = arr;
        }
        return;
    }
    lv->data = element;
    lv->elem_type = arr->elem_type;
    lv->parent = arr;
}

void step_structure(Node* node, Var* st, Var* lv, bool first, bool reverse) {
    // The field chain is collected into a vector at every step so the index can pick a field
    // directly.
    std::vector<FieldDesc*> fields;
    for (FieldDesc* d = st->fields; d; d = d->next) fields.push_back(d);
    long index;
    if (!next_index(node, lv, first, reverse, static_cast<long>(fields.size()), index)) return;
    FieldDesc* d = fields[index];
    lv->data = st->data ? static_cast<char*>(st->data) + d->offset : nullptr;
    lv->elem_type = d->type;
    lv->parent = st;
}

// Number items are reached in place (writes to the loop variable change
// the item); texts and nested matrices come as copies.
void step_matrix(Node* node, Var* m, Var* lv, bool first, bool reverse) {
    MatrixView matrix = matrix_view(m->data);
    long index;
    if (!next_index(node, lv, first, reverse, static_cast<long>(matrix.count()), index)) return;
    MatrixItem item = matrix_item(matrix, static_cast<size_t>(index));
    // The previous item's copy is dropped before the next item is loaded.
    reset_variable(lv, false, false);
    if (item.tag == MT_MATRIX) {
        lv->data = matrix_copy(heap_for_var(lv), item.matrix);
        if (lv->data) lv->flags |= VF_MATRIX | VF_OWNS_DATA;
        return;
    }
    if (item.tag == MT_TEXT) {
        std::string text(item.text);
        lv->data = arena::strdup(heap_for_var(lv), text.c_str());
        if (lv->data) lv->flags |= VF_OWNS_DATA;
        return;
    }
    // A number item is addressed in place at index times kMatrixItemBytes.
    lv->data = static_cast<char*>(m->data) + index * kMatrixItemBytes;
    lv->elem_type = ET_F64;
    lv->parent = m;
}

}  // namespace

void node_foreach(Node* node) {
    // The arguments are the collection first, then the loop variable.
    ArgCells args(release_marked_count());
    bool first = vm.foreach_start;
    vm.foreach_start = 0;
    // A nonzero node number means the loop runs in reverse.
    bool reverse = node->number != 0;
    Var* coll = args.empty() ? nullptr : arg_target(args[0]);
    Var* lv = args.size() >= 2 ? arg_target(args[1]) : nullptr;
    if (!coll) return end_loop(node, !first);
    if (coll->flags & VF_LIST) return step_list(node, coll, lv, first, reverse);
    // A plain number or text is not indexed, so the loop ends at once.
    bool indexed = coll->elem_count || (coll->flags & (VF_STRUCTURE | VF_MATRIX));
    if (!indexed) return end_loop(node, !first);
    if (!require_loop_var(node, coll, lv)) return;
    // Arrays are checked before the matrix and structure flags, so an array of structures goes to
    // step_array.
    if (coll->elem_count) return step_array(node, coll, lv, first, reverse);
    if (coll->flags & VF_MATRIX) return coll->data ? step_matrix(node, coll, lv, first, reverse)
                                                  : end_loop(node, !first);
    step_structure(node, coll, lv, first, reverse);
}

void foreach_drop_state(Node* node) { free_state(node); }

// Each state standing on e moves to e's neighbour in its loop's direction, with restart set so its
// next step stays on that neighbour.
void loop_states_element_deleted(ListElement* e) {
    if (!g_all_states) return;
    for (LoopState* s = g_all_states; s; s = s->all_next) {
        if (s->element != e) continue;
        bool reverse = s->node && s->node->number != 0;
        s->element = reverse ? e->prev : e->next;
        s->restart = 1;
        if (s->element) s->element->iterator = s->node;
        // A loop variable that shares the element's buffer gets its own copy.
        Var* lv = s->loop_var;
        // A copy is made only when the loop variable shares the element's buffer without owning
        // it. At least one byte is allocated even when the size is 0.
        if (lv && e->data && lv->data == e->data && !(lv->flags & VF_OWNS_DATA)) {
            long size = value_size(e->data);
            void* copy = arena::alloc(heap_for_var(lv), size > 0 ? size : 1);
            if (copy && size > 0) std::memcpy(copy, e->data, size);
            lv->data = copy;
            // A copy made for an object loop variable is not marked as owned.
            if (copy && !(lv->flags & VF_OBJECT)) lv->flags |= VF_OWNS_DATA;
            if (lv->fields) repoint_field_records(lv->fields, static_cast<char*>(copy));
        }
    }
}

int live_loop_state_count() { return g_state_count; }

}  // namespace zal
