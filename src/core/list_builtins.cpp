// List built-ins: list, add, addlist, ins, del, delall, count, first,
// last, next, prev, isfirst, islast, lpos, goto, lmove, pop, find, islist.
#include <vector>

#include "core/builtin_args.h"
#include "core/core_handlers.h"
#include "core/list_ops.h"
#include "core/object_lifetime.h"
#include "core/list_search.h"
#include "core/scope.h"
#include "core/var_copy.h"
#include "platform/arena.h"
#include "platform/numtext.h"
#include "platform/text.h"

namespace zal {

namespace {

// Only a target variable with VF_LIST counts; anything else gives null, which the built-ins skip
// or treat as zero.
Var* as_list(const Cell& c) {
    Var* v = arg_target(c);
    return v && (v->flags & VF_LIST) ? v : nullptr;
}

// Only the wide and matrix cell flags are carried over into value flags.
uint32_t value_flags(const Cell& c) {
    return ((c.flags & CF_WIDE) ? uint32_t{VF_WIDE} : 0u) | ((c.flags & CF_MATRIX) ? uint32_t{VF_MATRIX} : 0u);
}

// The variable a value cell came from, when the cell holds that variable's
// whole value (structures, arrays, objects are copied by kind).
Var* whole_source(const Cell& c) {
    Var* s = c.var ? resolve_alias(c.var) : nullptr;
    // A cell addressing a slot or a list element holds part of a value. A non-object counts as
    // whole only when the cell's data is the variable's own buffer.
    if (!s || c.slot || (c.flags & CF_LIST_ELEMENT)) return nullptr;
    if (s->flags & VF_OBJECT) return s;
    return s->data && c.data == s->data ? s : nullptr;
}

void add_values(bool insert) {
    ArgCells args(release_marked_count());
    if (args.empty()) return;
    Var* list = arg_target(args[0]);
    if (!list) return;
    list_ensure(list);
    // With the list as the only argument, one empty element (null data, number 0) is added.
    if (args.size() == 1) {
        insert ? list_insert_value(list, nullptr, 0, 0, nullptr) : list_append_value(list, nullptr, 0, 0, nullptr);
        return;
    }
    for (size_t i = 1; i < args.size(); ++i) {
        const Cell& c = args[i];
        // A list holds objects by reference: an object a call handed over
        // lives on instead of going with the caller's temporaries.
        if (c.flags & CF_OBJECT_RESULT)
            if (Var* head = object_at(c.number)) claim_result_object(vm.app, head);
        // Passing the whole source lets structures, arrays and objects be copied by kind rather
        // than as raw data.
        if (insert) list_insert_value(list, c.data, c.number, value_flags(c), whole_source(c));
        else list_append_value(list, c.data, c.number, value_flags(c), whole_source(c));
    }
}

template <typename Move>
void move_cursors(Move move) {
    // moved counts only the lists whose cursor actually changed. Example: FIRST on three lists,
    // one already at its head, pushes 2.
    int moved = 0;
    for (const Cell& c : pop_marked_args()) {
        Var* list = as_list(c);
        // Lists with no current element are skipped, which lets the moves read l->current safely.
        if (!list || !list->current) continue;
        ListElement* to = move(list);
        if (to && to != list->current) {
            list_make_current(list, to);
            ++moved;
        }
    }
    push_number(moved);
}

template <typename Test>
void count_lists(Test test) {
    // Counts the lists whose current element passes the test; lists without one never count.
    int n = 0;
    for (const Cell& c : pop_marked_args())
        if (Var* list = as_list(c); list && list->current && test(list->current)) ++n;
    push_number(n);
}

ListSearch read_search(const Cell& value, const Cell* separator, const Cell& column, const Cell& field,
                       const Cell& flags) {
    ListSearch s;
    // SF_NUMBER selects a numeric comparison against the value's number; otherwise the value's
    // text is used.
    s.flags = to_uint32(cell_number(&flags));
    s.column = static_cast<long>(to_int64(cell_number(&column)));
    s.field = static_cast<long>(to_int64(cell_number(&field)));
    s.numeric = s.flags & SF_NUMBER;
    if (s.numeric) s.number = cell_number(&value);
    else s.text = value.data && (value.flags & CF_WIDE) ? wide_to_narrow(static_cast<const char16_t*>(value.data))
                                                         : (cell_text(&value) ? cell_text(&value) : "");
    // With SF_UPPER the search text is uppercased in ASCII.
    if (s.flags & SF_UPPER) s.text = upper_ascii(s.text);
    if (separator) {
        const char* sep = nullptr;
        if (separator->data) sep = static_cast<const char*>(separator->data);
        else if (separator->number != 0) {
            void* p = arena::pointer_from(separator->number);
            if (arena::block_size(p) > 0) sep = static_cast<const char*>(p);
        }
        if (sep) s.separator = sep;
    }
    return s;
}

}  // namespace

void bi_list(Node*) {
    // Every argument that names a variable is reset, whether it was a list or not.
    for (const Cell& c : pop_marked_args())
        if (Var* v = arg_target(c)) list_reset(v);
}

void bi_add(Node*) { add_values(false); }
void bi_ins(Node*) { add_values(true); }

void bi_addlist(Node*) {
    std::vector<Cell> args = pop_marked_args();
    if (args.empty()) return;
    Var* list = arg_target(args[0]);
    if (!list) return;
    list_ensure(list);
    for (size_t i = 1; i < args.size(); ++i) {
        Var* other = as_list(args[i]);
        if (!other) continue;
        ListElement* last = list_tail(other);   // a list added to itself stops at its old tail
        for (ListElement* e = list_head(other); e; e = e == last ? nullptr : e->next) {
            ListElement* copy = list_append_value(list, nullptr, 0, 0, nullptr);
            if (!copy) break;
            element_copy_from(list, copy, e);
            // After each copy the list variable is reloaded from its current element.
            list_load(list);
        }
    }
}

void bi_del(Node*) {
    for (const Cell& c : pop_marked_args())
        if (Var* list = as_list(c)) list_delete_current(list);
}

void bi_delall(Node*) {
    // The arguments are the list, the value, the separator, the column, the field and the flags.
    std::vector<Cell> a = pop_args(6);
    Var* list = as_list(a[0]);
    if (!list) return (void)push_number(0);
    ListSearch s = read_search(a[1], &a[2], a[3], a[4], a[5]);
    int deleted = 0;
    ListElement* found = nullptr;
    // The search is repeated until list_find returns a negative result, and each match is deleted
    // through the cursor.
    while (list_find(list, -1, -1, s, &found) >= 0) {
        list_make_current(list, found);
        list_delete_current(list);
        ++deleted;
    }
    // The cursor ends on the head, which is null when every element was deleted.
    list_make_current(list, list_head(list));
    push_number(deleted);
}

void bi_count(Node*) {
    // Pushes the total element count over all list arguments.
    int n = 0;
    for (const Cell& c : pop_marked_args())
        if (Var* list = as_list(c)) n += list_count(list);
    push_number(n);
}

void bi_first(Node*) {
    move_cursors([](Var* l) { return list_head(l); });
}
void bi_last(Node*) {
    move_cursors([](Var* l) { return list_tail(l); });
}
void bi_next(Node*) {
    move_cursors([](Var* l) { return l->current->next; });
}
void bi_prev(Node*) {
    move_cursors([](Var* l) { return l->current->prev; });
}
void bi_isfirst(Node*) {
    count_lists([](ListElement* e) { return e->prev == nullptr; });
}
void bi_islast(Node*) {
    count_lists([](ListElement* e) { return e->next == nullptr; });
}

void bi_islist(Node*) {
    int n = 0;
    for (const Cell& c : pop_marked_args())
        if (as_list(c)) ++n;
    push_number(n);
}

void bi_lpos(Node*) {
    Var* list = as_list(pop_args(1)[0]);
    push_number(list && list->current ? list_position(list, list->current) : -1);
}

void bi_goto(Node*) {
    std::vector<Cell> a = pop_args(2);
    Var* list = as_list(a[0]);
    // No list pushes 0, and a list without a current element pushes -1.
    if (!list || !list->current) return (void)push_number(list ? -1 : 0);
    ListElement* e = list_at(list, static_cast<long>(to_int64(cell_number(&a[1]))));
    list_make_current(list, e);
    push_number(list_position(list, e));
}

void bi_lmove(Node*) {
    std::vector<Cell> a = pop_args(3);
    Var* list = as_list(a[0]);
    if (!list || !list->current) return (void)push_number(0);
    long from = static_cast<long>(to_int64(cell_number(&a[1])));
    long to = static_cast<long>(to_int64(cell_number(&a[2])));
    int count = list_count(list);
    // Both positions must lie in [0, count), else nothing moves and 0 is pushed.
    if (from < 0 || from >= count || to < 0 || to >= count) return (void)push_number(0);
    ListElement* e = list_at(list, from);
    if (from != to) {
        ListElement* target = list_at(list, to);
        // The cursor is set to a remaining element so it stays valid while e is out of the chain.
        ListElement* keep = e->next ? e->next : e->prev;   // any element that stays in the chain
        list_unlink(list, e);
        list->current = keep;
        // A forward move links e after the target and a backward move links it before, so e lands
        // at position to. Example: [A,B,C] from 0 to 2 gives [B,C,A]; from 2 to 0 gives [C,A,B].
        if (from < to) list_link_after(list, target, e);
        else list_link_before(list, target, e);
    }
    list_make_current(list, e);
    push_number(1);
}

void bi_pop(Node*) {
    Var* list = as_list(pop_args(1)[0]);
    if (!list || !list->current) return (void)push_number(0);
    ListElement* e = list->current;
    // The current value is pushed without a variable link, and the element is not removed. The
    // cursor steps back to the previous element, or stays put at the head.
    uint32_t flags = ((e->flags & VF_WIDE) ? uint32_t{CF_WIDE} : 0u) | ((e->flags & VF_MATRIX) ? uint32_t{CF_MATRIX} : 0u);
    push_cell(e->data ? 0 : e->number, e->data, nullptr, nullptr, flags);
    if (e->prev) list_make_current(list, e->prev);
}

void bi_find(Node*) {
    // The arguments are the list, two numbers passed on to list_find, the value, the separator,
    // the column, the field and the flags.
    std::vector<Cell> a = pop_args(8);
    Var* list = as_list(a[0]);
    if (!list) return (void)push_number(-1);
    ListSearch s = read_search(a[3], &a[4], a[5], a[6], a[7]);
    push_number(list_find(list, static_cast<long>(to_int64(cell_number(&a[1]))),
                          static_cast<long>(to_int64(cell_number(&a[2]))), s));
}

}  // namespace zal
