// Built-ins of classes and objects, and the machine's object nodes.
#include <cstring>
#include <string>

#include "core/builtin_args.h"
#include "core/class_records.h"
#include "core/list_element.h"
#include "core/list_ops.h"
#include "core/object_lifetime.h"
#include "platform/arena.h"
#include "platform/numtext.h"
#include "platform/text.h"
#include "registry/builtin_bind.h"
#include "registry/registry.h"
#include "vm/method_calls.h"
#include "vm/node_kinds.h"

namespace zal {

namespace {

// A null text becomes an empty string.
std::string text_of(const Cell& c) {
    const char* t = cell_text(&c);
    return t ? t : "";
}

// The object address a value stands for: its number, or the object of
// the OBJECT variable it came from.
double address_of_value(const Cell& c) {
    // A nonzero number wins. Otherwise the resolved variable must be an object or object-elements
    // variable, and 0 means no object.
    if (c.number != 0) return c.number;
    Var* v = resolve_alias(c.var);
    return v && (v->flags & (VF_OBJECT | VF_OBJECT_ELEMENTS)) ? v->number : 0;
}

// Pops and releases cells down to mark, stopping early at a cell with no cell below it.
void drop_above(Cell* mark) {
    while (vm.app->stack_top != mark && vm.app->stack_top->down) drop_cell_blocks(pop_cell());
}

void push_text(const std::string& s) {
    // When the temporary cannot be made, the cell is pushed with null data.
    char* t = new_temp_text(s.size());
    if (t) std::memcpy(t, s.data(), s.size());
    push_cell(0, t, nullptr, nullptr, 0);
}

// __STACKTEMPOBJECT$ in the scope of the value's variable becomes a
// reference of the class to the value's object.
Var* stack_temp_object(const Cell& class_cell, const Cell& value) {
    // Falls back to the current local scope when the value has no variable or scope.
    Var* scope = value.var && value.var->scope ? value.var->scope : vm.local_scope;
    Var* temp = create_variable(scope, "__STACKTEMPOBJECT$", true);
    if (temp) object_refer(temp, text_of(class_cell), address_of_value(value));
    return temp;
}

void bi_class_new(Node*) {
    ArgCells a(2);
    // a[0] is the class name and a[1] the variable that becomes the owner.
    object_create(arg_target(a[1]), text_of(a[0]));
}

// Stack: the object variable on top of the "__SAVESP2" marks and the
// constructor's arguments.
void bi_classcreate(Node*) {
    ArgCells a(1);
    Var* v = arg_target(a[0]);
    Var* head = v && (v->flags & VF_OBJECT) ? object_at(v->number) : nullptr;
    Node* create = head ? class_method(vm.app, head->class_hash, "CREATE(0,0)") : nullptr;
    // Two save marks are open here, the arguments' above the outer one. With a constructor, the
    // call consumes the arguments and only their mark is released. Without one, the arguments are
    // dropped. Either way, the outer mark's cells are dropped last.
    if (create) {
        vm.pending_object = head;
        run_procedure(vm.app, create, nullptr);
        vm.pending_object = nullptr;
        release_save_mark();   // the arguments' mark (NPARMS leaves it to the call)
    } else {
        drop_above(release_save_mark());
    }
    drop_above(release_save_mark());
}

void bi_class_reference(Node*) {
    ArgCells a(2);
    Var* v = arg_target(a[1]);
    if (!v || ((v->flags & VF_OBJECT) && (v->flags & VF_OWNS_DATA))) return;   // an owner stays one
    // Only the class changes; the variable keeps its current address.
    object_refer(v, text_of(a[0]), v->number);
}

void bi_class_value(Node*) {
    ArgCells a(2);
    // Pushes 0 when the temporary variable could not be created.
    if (Var* temp = stack_temp_object(a[0], a[1])) push_var_value(temp);
    else push_number(0);
}

void bi_class_temp(Node*) {
    ArgCells a(2);
    stack_temp_object(a[0], a[1]);
}

void bi_newobject(Node*) {
    ArgCells a(3);
    Var* v = arg_target(a[0]);
    double address = cell_number(&a[2]);
    // Address 0 makes a new owned object; any other address makes v a reference to it.
    if (address == 0) object_create(v, text_of(a[1]));
    else object_refer(v, text_of(a[1]), address);
}

void bi_freeobject(Node*) {
    // For a variable that only refers to an object, the referenced object itself is destroyed
    // before the variable is freed and its address zeroed. A value without an object variable
    // destroys the object at its address.
    for (const Cell& c : pop_marked_args()) {
        Var* v = resolve_alias(c.var);
        if (v && (v->flags & VF_OBJECT)) {
            if (!(v->flags & VF_OWNS_DATA)) object_destroy_head(object_at(v->number));
            free_value(v, false);
            v->number = 0;
        } else {
            object_destroy_head(object_at(address_of_value(c)));
        }
    }
}

void bi_assign(Node*) {
    ArgCells a(2);
    Var* v = arg_target(a[0]);
    if (!v) return;
    double address = address_of_value(a[1]);
    Var* head = object_at(address);
    // The class comes from the live object, else from v's existing class name when v is an object,
    // else it is empty; v always ends as a non-owning reference.
    std::string class_name = head ? object_class_name(head)
                             : (v->flags & VF_OBJECT) && v->data ? static_cast<const char*>(v->data) : "";
    object_refer(v, class_name, address);
}

void bi_class_of(Node*) {
    ArgCells a(1);
    Var* head = object_at(address_of_value(a[0]));
    // Pushes 0 when the value's address holds no live object.
    if (head) push_text(object_class_name(head));
    else push_number(0);
}

void bi_classes(Node*) {
    ArgCells a(1);
    Var* list = arg_target(a[0]);
    if (!list) {
        push_number(0);
        return;
    }
    // The list is rebuilt with one text per class record, in record order; the first becomes
    // current and the count is pushed.
    list_reset(list);
    int n = 0;
    for (ClassRecord* c = vm.app ? vm.app->classes : nullptr; c; c = c->next, ++n) list_append_text(list, c->name);
    list_make_current(list, list_head(list));
    push_number(n);
}

void bi_classinherit(Node*) {
    ArgCells a(1);
    // The name is upper-cased before hashing; an unknown class or one without a base gives an
    // empty text.
    ClassRecord* c = class_record_find(vm.app, name_hash_upper(text_of(a[0])));
    push_text(c && c->base ? c->base : "");
}

void bi_isobject(Node*) {
    int n = 0;
    for (const Cell& c : pop_marked_args())
        if (Var* v = arg_target(c); v && (v->flags & VF_OBJECT)) ++n;
    push_number(n);
}

// objcall(object, method name, arguments...): the method found by name and
// argument count (a function first, then a procedure) runs on the object.
void bi_objcall(Node*) {
    Cell* mark = release_save_mark();
    int count = cells_above(mark);
    if (count < 2) {
        drop_above(mark);
        return;
    }
    // Stack above mark is object, name, then the arguments; the first two are copied out before
    // being overwritten.
    Cell object = *mark->up;
    Cell name = *mark->up->up;
    int argc = count - 2;
    // The arguments move down over the two leading cells.
    Cell* dst = mark->up;
    Cell* src = dst->up->up;
    // With two arguments, cells [object, name, x, y] become [x, y, ...].
    for (int i = 0; i < argc; ++i, dst = dst->up, src = src->up) move_cell_value(dst, src);
    Cell* top = mark;
    for (int i = 0; i < argc; ++i) top = top->up;
    // Both marks must sit at the old mark position, below the arguments, so the stack top is
    // lowered briefly and then restored. The results mark lies under the arguments mark.
    vm.app->stack_top = mark;
    set_save_mark();   // results
    set_save_mark();   // arguments
    vm.app->stack_top = top;
    Var* head = object_at(address_of_value(object));
    Node* start = nullptr;
    uint32_t cached_class = 0;
    bool called = false;
    if (!head) {
        report_runtime_error(false, "Invalid object (0x%X)",
                             static_cast<unsigned>(to_uint32(address_of_value(object))));
    } else {
        // For example, objcall(o, "draw", 1, 2) looks up "DRAW(2,1)".
        std::string signature = upper_ascii(text_of(name)) + "(" + std::to_string(argc) + ",1)";
        called = run_method(head, signature, &start, &cached_class);
    }
    Cell* args = release_save_mark();   // NPARMS of a variadic method leaves it to the call
    if (!called) drop_above(args);
    // One value, as any function call gives in an expression.
    Cell* results = release_save_mark();
    int results_count = cells_above(results);
    // Extra results are released until one is left; a method that returned nothing yields 0.
    for (; results_count > 1; --results_count) drop_cell_blocks(pop_cell());
    if (results_count == 0) push_number(0);
}

// a[i].member$: the member of the object whose address the element holds.
void bi_offsetvar(Node* n) {
    ArgCells a(2);
    std::string member = upper_ascii(text_of(a[1]));
    Var* head = object_at(address_of_value(a[0]));
    if (!head) {
        report_runtime_error(false, "Invalid object variable!");
        push_number(0);
        return;
    }
    uint32_t hash = name_hash(member);
    // The node's cached member is reused only for the same head and a named record with the same
    // hash. Otherwise lookup by the node's namespace comes first, then by hash alone.
    Var* m = n->cached_scope == head && n->cached_var && n->cached_var->name && n->cached_var->hash == hash
                 ? n->cached_var
                 : find_in_list_ns(head, hash, n->ns);
    if (!m) m = find_in_list_hash(head, hash);
    if (!m) {
        report_runtime_error(false, "Variable %s has not been defined!", member.c_str());
        push_number(0);
        return;
    }
    // A member not marked public is reachable only while the running object is this head.
    if (vm.object != head && !(m->flags & VF_PUBLIC)) {
        report_runtime_error(false, "Variable '%s' cannot be accessed, it is private!", member.c_str());
        push_number(0);
        return;
    }
    // The cache is updated only after a successful, allowed lookup.
    n->cached_scope = head;
    n->cached_var = m;
    push_var_value(m);
}

}  // namespace

const BuiltinBinding* object_builtin_bindings() {
    // The two node kinds are bound before the table is returned; the table itself is static and
    // ends with a null entry.
    set_node_kind_handler(NK_OBJRUN, node_objrun);
    set_node_kind_handler(NK_CLASS4, bi_class_temp);
    static const BuiltinBinding list[] = {
        {"__class", bi_class_new},
        {"__classcreate", bi_classcreate},
        {"__class2", bi_class_reference},
        {"__class3", bi_class_value},
        {"__class4", bi_class_temp},
        {"newobject", bi_newobject},
        {"freeobject", bi_freeobject},
        {"assign", bi_assign},
        {"class", bi_class_of},
        {"classes", bi_classes},
        {"classinherit", bi_classinherit},
        {"isobject", bi_isobject},
        {"objcall", bi_objcall},
        {"__offsetvar", bi_offsetvar},
        {nullptr, nullptr},
    };
    return list;
}

}  // namespace zal
