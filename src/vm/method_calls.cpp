#include "vm/method_calls.h"

#include <cstring>

#include "core/class_records.h"
#include "core/object_lifetime.h"
#include "core/scope.h"
#include "platform/arena.h"
#include "platform/numtext.h"

namespace zal {

namespace {

void drop_above(Cell* mark) {
    while (vm.app->stack_top != mark && vm.app->stack_top->down) drop_cell_blocks(pop_cell());
}

// Leaves exactly `keep` cells above the released mark: surplus results
// are dropped, missing ones are 0.
void keep_results(Cell* mark, int keep) {
    int count = cells_above(mark);
    for (; count > keep; --count) drop_cell_blocks(pop_cell());
    for (; count < keep; ++count) push_number(0);
}

// The cell under the results (the value a STACK call was made on) leaves
// the stack; the results move down into its place.
void remove_cell_under(Cell* under, int results) {
    drop_cell_blocks(under);
    Cell* dst = under;
    for (int i = 0; i < results; ++i, dst = dst->up) move_cell_value(dst, dst->up);
    vm.app->stack_top = dst->down;
}

double object_address(const Cell& c, Var** named) {
    if (c.number != 0) return c.number;
    Var* v = resolve_alias(c.var);
    *named = v;
    return v && (v->flags & (VF_OBJECT | VF_OBJECT_ELEMENTS)) ? v->number : 0;
}

}  // namespace

// The signature is a node's text: a std::string of it is made only when the
// node's cached method does not serve.
bool run_method(Var* head, const char* signature, Node** cache, uint32_t* cached_class) {
    Node* start = *cache;
    if (!start || *cached_class != head->class_hash) {
        start = class_method_relaxed(vm.app, head->class_hash, std::string(signature));
        if (!start) {
            const char* class_name = object_class_name(head);
            report_runtime_error(false, "Proc or func \"%s\" not found for class \"%s\"", signature,
                                 class_name ? class_name : "");
            return false;
        }
        *cache = start;
        *cached_class = head->class_hash;
    }
    if (start->private_flag && vm.object != head) {
        report_runtime_error(false, "Proc or func '%s' is not public!", signature);
        return false;
    }
    vm.pending_object = head;
    run_procedure(vm.app, start, nullptr);
    vm.pending_object = nullptr;
    return true;
}

// Stack on entry: the two marks of "__SAVESP2", the arguments, and the
// object reference on top. A call written on a value (STACK, node aux 1)
// takes its object from the cell under the marks and removes that cell.
void node_objrun(Node* n) {
    App* app = vm.app;
    Cell c = *pop_cell();
    bool on_stack_value = n->aux == 1;
    Cell* under = nullptr;
    Var* named = nullptr;
    double address = 0;
    if (on_stack_value) {
        if (app->save_mark_count >= 2) under = saved_mark(app, app->save_mark_count - 2);
        if (under == app->bottom) under = nullptr;
        if (under) address = object_address(*under, &named);
    } else {
        address = object_address(c, &named);
    }
    // The head this node last checked, and under which epoch (in the
    // node's free cache fields): the same address needs no new check.
    Var* head = static_cast<Var*>(arena::pointer_from(address));
    uint32_t epoch = object_heap_epoch();
    uint32_t checked_epoch = static_cast<uint32_t>(n->cached_pos) | static_cast<uint32_t>(n->cached_pos2) << 16;
    if (head && head == n->cached_scope && checked_epoch == epoch) {
        if (!head->data) head = nullptr;
    } else if ((head = object_at(address))) {
        n->cached_scope = head;
        n->cached_pos = static_cast<uint16_t>(epoch);
        n->cached_pos2 = static_cast<uint16_t>(epoch >> 16);
    }
    bool called = false;
    if (!head) {
        if (named) report_runtime_error(false, "Variable (%s) an invalid object", named->name ? named->name : "");
        else report_runtime_error(false, "Invalid object (0x%X)", static_cast<unsigned>(to_uint32(address)));
    } else {
        uint32_t cached_class = n->text2_hash;
        called = run_method(head, n->text ? n->text : "", &n->target, &cached_class);
        n->text2_hash = cached_class;
    }
    // The argument mark; a variadic method's NPARMS leaves it to the call.
    if (!called) drop_above(release_save_mark());
    else release_save_mark();
    Cell* mark = release_save_mark();
    if (!called) drop_above(mark);
    int keep = n->number > 0 ? static_cast<int>(n->number) : 0;
    keep_results(mark, called ? keep : 0);
    if (on_stack_value && under && under == mark) remove_cell_under(under, called ? keep : 0);
}

// A call of a method of the current object's class hierarchy: the
// current object's own class may override it. Calls of the parent's
// initialiser and "#INHERITED" calls are plain SELFCALLs.
void node_selfcall_virtual(Node* n) {
    if (!n->target) return;
    Var* head = vm.object;
    Node* start = n->target;
    if (head && head->class_hash) {
        // The resolution for the last class seen sits in the second-number field.
        if (n->text2_hash != head->class_hash || !n->aux) {
            const char* dot = n->text ? std::strchr(n->text, '.') : nullptr;
            Node* found = dot ? class_method(vm.app, head->class_hash, dot + 1) : nullptr;
            n->aux = reinterpret_cast<intptr_t>(found ? found : start);
            n->text2_hash = head->class_hash;
        }
        start = reinterpret_cast<Node*>(n->aux);
    }
    vm.pending_object = head;
    run_procedure(vm.app, start, nullptr);
}

}  // namespace zal
