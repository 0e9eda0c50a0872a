// Variable built-ins that resolve, inspect or empty variables: getvar,
// setvar, varexists, isvalidvar, vartype, ltype, empty, isarray, isstruct,
// ismatrix, ispointer, vmax, variables.
#include <string>

#include "core/builtin_args.h"
#include "core/core_handlers.h"
#include "core/list_element.h"
#include "core/list_ops.h"
#include "core/owned_blocks.h"
#include "core/scope.h"
#include "core/typed_slot.h"
#include "core/var_names.h"
#include "platform/arena.h"

namespace zal {

namespace {

// The text argument upper-cased; a cell without text gives an empty name.
std::string arg_name(const Cell& c) {
    const char* t = cell_text(&c);
    return upper_name(t ? t : "");
}

// Pushes how many marked arguments are variables passing test.
template <typename Test>
void count_variables(Test test) {
    int n = 0;
    for (const Cell& c : pop_marked_args())
        if (Var* v = arg_target(c); v && test(v)) ++n;
    push_number(n);
}

}  // namespace

void bi_getvar(Node*) {
    std::string name = arg_name(pop_args(1)[0]);
    Var* v = find_variable(name.c_str());
    // An unknown name is created as undeclared in the local scope, so explicit mode reports it; if
    // that fails no_alias is cleared and 0 pushed.
    if (!v) v = create_undeclared_variable(vm.local_scope, name.c_str());
    if (!v) {
        vm.no_alias = 0;
        push_number(0);
        return;
    }
    push_var_value(v);
}

void bi_setvar(Node*) {
    std::vector<Cell> a = pop_args(2);
    std::string name = arg_name(a[0]);
    Var* v = resolve_alias(find_variable(name.c_str()));
    // Unlike getvar, an unknown name is ignored; the size comes from value_size when the value has
    // data.
    if (!v) return;
    set_value(v, a[1].data, a[1].number, nullptr, a[1].data ? value_size(a[1].data) : 0);
}

void bi_varexists(Node*) {
    std::string name = arg_name(pop_args(1)[0]);
    push_number(find_variable(name.c_str()) ? 1 : 0);
}

void bi_isvalidvar(Node*) {
    Cell c = pop_args(1)[0];
    push_number(is_valid_var_name(cell_text(&c)) ? 1 : 0);
}

// vartype reports a list as 4; ltype looks past the list flag to the current value.
void bi_vartype(Node*) { push_number(variable_kind(arg_target(pop_args(1)[0]), true)); }
void bi_ltype(Node*) { push_number(variable_kind(arg_target(pop_args(1)[0]), false)); }

void bi_empty(Node*) {
    for (const Cell& c : pop_marked_args())
        if (Var* v = arg_target(c)) free_value(v, false);
}

void bi_isarray(Node*) {
    count_variables([](Var* v) { return v->elem_count != 0; });
}
void bi_isstruct(Node*) {
    count_variables([](Var* v) { return (v->flags & VF_STRUCTURE) != 0; });
}
void bi_ismatrix(Node*) {
    count_variables([](Var* v) { return (v->flags & VF_MATRIX) != 0; });
}

void bi_ispointer(Node*) {
    Cell c = pop_args(1)[0];
    Var* v = c.var;
    // The address is the number as an arena address when nonzero, else the slot, else the data; 1
    // only when the slot owner of the variable owns that block.
    void* address = c.number != 0 ? arena::pointer_from(c.number) : c.slot ? c.slot : c.data;
    push_number(v && owned_find(slot_owner(v)->owned, address) ? 1 : 0);
}

void bi_vmax(Node*) {
    Var* v = arg_target(pop_args(1)[0]);
    // Arrays give the product of extents (3 by 4 gives 12), structures their field count, data its
    // size, anything else this number.
    double r = 1.7e308;
    if (!v) {
    } else if (v->elem_count) {
        double product = 1;
        for (int i = 0; i < v->dims; ++i) product *= v->extents[i];
        r = product;
    } else if (v->flags & VF_STRUCTURE) {
        int n = 0;
        for (FieldDesc* d = v->fields; d; d = d->next) ++n;
        r = n;
    } else if (v->data) {
        r = static_cast<double>(value_size(v->data));
    }
    push_number(r);
}

void bi_variables(Node*) {
    std::vector<Cell> a = pop_args(2);
    Var* list = arg_target(a[0]);
    double selector = cell_number(&a[1]);
    if (!list) {
        push_number(0);
        return;
    }
    // Selector 0 is the local scope, 1 the application globals, 2 the shared list; any other
    // leaves the list empty and pushes 0.
    Var* head = nullptr;
    if (selector == 0) head = vm.local_scope;
    else if (selector == 1) head = vm.app ? vm.app->globals : nullptr;
    else if (selector == 2) head = g_shared_list;
    list_reset(list);
    int n = 0;
    // The head is counted too; the cursor is then set to the first entry.
    for (Var* r = head; r; r = r->next, ++n) list_append_text(list, r->name);
    list_make_current(list, list_head(list));
    push_number(n);
}

}  // namespace zal
