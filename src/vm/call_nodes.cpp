// Calling sequence nodes: CALL, SELFCALL, RETURN, PUSHPROCADDR, ADDR.
#include <cstring>
#include "platform/arena.h"
#include "vm/app_record.h"
#include "vm/call_support.h"
#include "vm/node_handlers.h"
#include "core/object_lifetime.h"
#include "core/owned_blocks.h"
#include "core/scope.h"
#include "vm/vm_hooks.h"

namespace zal {

// A call with more arguments than the callee has parameters (aux: the
// parameter count + 1, 0 for a variadic callee) drops the surplus ones,
// the last written, before the callee binds the others.
static inline void drop_surplus_arguments(const Node* n) {
    if (n->aux <= 0) return;
    for (int surplus = count_above_mark() - static_cast<int>(n->aux - 1); surplus > 0; --surplus)
        drop_cell_blocks(pop_cell());
}

void node_call(Node* n) {
    if (!n->target) return;
    drop_surplus_arguments(n);
    call_procedure(n->target);
}

// A call whose results the next node (DROPFCTSTACK) trims: the call and
// the trim in one dispatch. A call that leaves the stop flag up (EXIT, a
// processor exception on its way to a TRY) stops before the trim, as the
// node loop would; otherwise the loop goes on after the trim node.
void node_call_then_drop(Node* n) {
    if (Node* start = n->target) {
        drop_surplus_arguments(n);
        call_procedure(start);
    }
    Node* drop = n->next;
    if (__builtin_expect(vm.stop || !drop || drop->handler != node_dropfctstack, 0)) return;
    vm.node = drop;
    // Mostly the callee left as many results as are kept: the trim only
    // releases the mark.
    App* app = vm.app;
    uint32_t marks = app->save_mark_count;
    int keep = drop->number > 0 ? static_cast<int>(drop->number) : 0;
    if (__builtin_expect(marks > 0 && marks <= kMaxSaveMarks, 1) &&
        app->stack_top->depth == app->save_marks[marks - 1]->depth + static_cast<uint32_t>(keep)) {
        app->save_mark_count = marks - 1;
        return;
    }
    node_dropfctstack(drop);
}

void node_selfcall(Node* n) {
    if (!n->target) return;
    drop_surplus_arguments(n);
    vm.pending_object = vm.object;
    call_procedure(n->target);
}

void node_pushprocaddr(Node* n) {
    Node* start = n->target;
    if (!start && n->text) {
        if (ProcRecord* p = app_find_procedure(vm.app, n->text)) start = p->start;
    }
    push_number(start ? arena::address_of(start) : 0);
}

static bool in_scope(const Var* head, const Var* v) {
    for (const Var* p = head; p; p = p->next)
        if (p == v) return true;
    return false;
}

// An object owned by a local variable of the returning procedure would die
// with the variable: the variable gives it up to a temporary of the
// caller's level. A result object passed on moves up a level too.
static void hand_over_object(Cell* c, Var* v, long level) {
    Var* head = object_at(c->number);
    if (!head) return;
    if (c->flags & CF_OBJECT_RESULT) {
        if (!move_result_object(vm.app, head, level)) c->flags &= ~CF_OBJECT_RESULT;
        return;
    }
    if (!v || (v->flags & (VF_OBJECT | VF_OWNS_DATA)) != (VF_OBJECT | VF_OWNS_DATA) || v->number != c->number)
        return;
    if (!in_scope(vm.local_scope, v)) {
        // An owner that outlives the call (a global, a member) keeps its
        // object; the caller gets a copy, as assigning the owner would give.
        Var scratch{};
        auto stop = vm.stop;   // the copy runs the class's initialiser, which ends with the flag down
        object_copy(&scratch, v, false);
        vm.stop = stop;
        Var* copy = object_at(scratch.number);
        arena::free(scratch.data);
        if (!copy) return;
        add_result_object(vm.app, copy, level);
        c->number = scratch.number;
        c->flags |= CF_OBJECT_RESULT;
        return;
    }
    v->flags &= ~VF_OWNS_DATA;
    add_result_object(vm.app, head, level);
    c->flags |= CF_OBJECT_RESULT;
}

// Copy of a result's data owned by the caller's level. Blocks owned by the
// source variable are copied too and the copy's slots re-pointed at them.
static __attribute__((noinline)) void detach_result(Cell* c) {
    Var* v = c->var;
    c->var = nullptr;
    c->slot = nullptr;
    App* app = vm.app;
    long level = app->call_depth > 0 ? static_cast<long>(app->call_depth) - 1 : 0;
    if ((v && (v->flags & VF_OBJECT)) || (c->flags & CF_OBJECT_RESULT)) {
        c->data = nullptr;
        hand_over_object(c, resolve_alias(v), level);
        return;
    }
    if (!c->data) return;
    void* copy = nullptr;
    if (c->flags & CF_MATRIX) {
        copy = g_vm_hooks.matrix_copy(c->data);
    } else {
        bool wide = c->flags & CF_WIDE;
        long size = arena::block_size(c->data);
        if (size < 0)
            size = wide ? static_cast<long>((std::char_traits<char16_t>::length(static_cast<char16_t*>(c->data)) + 1) * 2)
                        : static_cast<long>(std::strlen(static_cast<char*>(c->data)) + 1);
        copy = arena::alloc(app->heap, static_cast<size_t>(size));
        if (copy) std::memcpy(copy, c->data, static_cast<size_t>(size));
        if (copy && v && v->owned && !c->temp_blocks)
            c->temp_blocks = owned_duplicate(v->owned, c->data, copy, static_cast<size_t>(size), app->heap);
    }
    if (copy) add_temporary(app, copy, level);
    c->data = copy;
}

void node_return(Node*) {
    vm.stop = 1;
    Cell* mark = release_save_mark();
    for (Cell* c = vm.app->stack_top; c && c != mark; c = c->down) {
        Var* v = c->var;
        if (__builtin_expect(!c->data && !(c->flags & CF_OBJECT_RESULT) && !(v && (v->flags & VF_OBJECT)), 1)) {
            // A bare number: it only forgets where it came from.
            c->var = nullptr;
            c->slot = nullptr;
        } else {
            detach_result(c);
        }
    }
}

// By-reference cell for a value cell: the object address of an OBJECT, the
// slot address of an element or field, else the address of the variable's
// number field.
void push_reference_of(const Cell& value) {
    Var* v = value.var;
    double address = 0;
    if (v && (v->flags & VF_OBJECT)) address = v->number;
    else if (value.slot) address = arena::address_of(value.slot);
    else if (v) address = arena::address_of(&v->number);
    push_cell(address, nullptr, v, value.slot, CF_BYREF | (value.flags & (CF_WIDE | CF_MATRIX)));
}

void node_addr(Node*) {
    Cell value = *pop_cell();
    push_reference_of(value);
}

}  // namespace zal
