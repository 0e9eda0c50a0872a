// Cutting and copying lists: split, lcopy, lcopyex, copy.
#include <vector>

#include "core/builtin_args.h"
#include "core/list_ops.h"
#include "core/var_names.h"
#include "core/var_copy.h"
#include "lib/convert_handlers.h"
#include "lib/list_build.h"
#include "platform/arena.h"
#include "platform/numtext.h"

namespace zal {

namespace {

long arg_long(const Cell& c) { return static_cast<long>(to_int64(cell_number(&c))); }

void free_descriptors(FieldDesc* d) {
    while (d) {
        FieldDesc* next = d->next;
        arena::free(d);
        d = next;
    }
}

int count_fields(const FieldDesc* d) {
    int n = 0;
    for (; d; d = d->next) ++n;
    return n;
}

// Copies of count source elements from position first (count < 0: to the
// end) replace the target's elements; the first becomes current. The
// copies are made before the target is emptied, so a list may be copied
// onto itself.
void copy_range(Var* target, Var* source, long first, long count) {
    std::vector<ListElement*> copies;
    ListElement* e = list_head(source);
    for (long i = 0; e && i < first; ++i) e = e->next;
    for (; e && (count < 0 || static_cast<long>(copies.size()) < count); e = e->next) {
        ListElement* copy = list_new_element(target);
        if (!copy) break;
        element_copy_from(target, copy, e);
        copies.push_back(copy);
    }
    build_start(target);
    for (ListElement* c : copies) {
        list_link_before(target, nullptr, c);
        if (!target->current) target->current = c;
    }
    build_finish(target);
}

}  // namespace

void bi_lcopy(Node*) {
    ArgCells args(2);
    Var* target = arg_target(args[0]);
    Var* source = cell_list(args[1]);
    if (target && source) copy_range(target, source, 0, -1);
}

void bi_lcopyex(Node*) {
    ArgCells args(4);
    Var* target = arg_target(args[0]);
    Var* source = cell_list(args[1]);
    if (!target || !source) return;
    long first = arg_long(args[2]);
    copy_range(target, source, first < 0 ? 0 : first, arg_long(args[3]));
}

void bi_copy(Node*) {
    ArgCells args(2);
    Var* target = arg_target(args[0]);
    Var* source = cell_list(args[1]);
    if (!target || !source || target == source || !source->current) return;
    list_ensure(target);
    list_refresh(target);
    ListElement* head = list_head(target);
    if (!head) {
        head = list_append_value(target, nullptr, 0, 0, nullptr);
        if (!head) return;
    }
    const bool mirrored = target->current == head;
    if (mirrored) list_detach_fields(target);
    element_copy_from(target, head, list_head(source));
    if (mirrored) list_load(target);
}

void bi_split(Node*) {
    ArgCells args(3);
    Var* list = cell_list(args[0]);
    long index = arg_long(args[1]);
    Var* target = arg_target(args[2]);
    if (!list || !target || target == list) return (void)push_number(0);
    long length = list_count(list);
    if (index < 0 || index >= length) {
        build_start(target);
        return (void)push_number(0);
    }
    ListElement* first = list_at(list, index);
    ListElement* keep = first->prev;
    ListElement* last = list_tail(list);
    bool current_moves = false;
    for (ListElement* e = first; e; e = e->next)
        if (e == list->current) current_moves = true;
    for (ListElement* e = first; e; e = e->next)
        if (e == list->pending) list->pending = nullptr;

    // Cut the chain behind keep.
    if (current_moves) {
        list_detach_fields(list);
        list->current = keep;
    }
    list->list_first = keep ? list_head(list) : nullptr;
    list->list_last = keep;
    list->list_length = static_cast<uint32_t>(index);
    if (keep) keep->next = nullptr;
    first->prev = nullptr;
    if (current_moves) list_make_current(list, keep);

    build_start(target);
    target->current = first;
    target->list_first = first;
    target->list_last = last;
    target->list_length = static_cast<uint32_t>(length - index);

    // Structure elements get field records named after their new list.
    int fields = 0;
    for (ListElement* e = first; e; e = e->next) {
        ElementExtra* x = e->extra;
        if (!x || !x->fields) continue;
        FieldDesc* old = x->fields;
        x->fields = make_field_records(target, old, static_cast<char*>(e->data));
        free_descriptors(old);
        if (!fields) fields = count_fields(x->fields);
        element_mark_changed(e);
    }
    build_finish(target);
    // Elements live on their list's heap: a target on another heap (a
    // shared variable, say) gets copies made on its own.
    if (heap_for_var(target) != heap_for_var(list)) copy_range(target, target, 0, -1);
    push_number(fields);
}

}  // namespace zal
