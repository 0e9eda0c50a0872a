// Declaration keywords: LOCAL, GLOBAL, NGLOBAL, PROTECT, UNPROTECT, STATIC,
// public, private, ReadWrite, __NOEXPLICITCHECK.
#include "core/builtin_args.h"
#include "core/core_handlers.h"
#include "core/object_lifetime.h"
#include "core/scope.h"
#include "core/var_names.h"
#include "platform/arena.h"
#include "vm/app_record.h"

namespace zal {

namespace {

// Runs action on each marked argument that is a variable and then clears no_explicit_check, so
// __NOEXPLICITCHECK lasts until the next declaration keyword finishes.
template <typename Action>
void for_each_declared(Action action) {
    for (const Cell& c : pop_marked_args())
        if (Var* v = arg_variable(c)) action(v);
    vm.no_explicit_check = 0;
}

// Shared '%' names and members of the running object stay put; the rest move to the application
// globals with namespace ns (0 for GLOBAL, the node's namespace for NGLOBAL), structure fields
// moving along.
void make_global(uint32_t ns) {
    for_each_declared([ns](Var* v) {
        if (!vm.app || !vm.app->globals) return;
        if ((v->name && is_shared_name(v->name)) || (vm.object && v->scope == vm.object)) return;
        move_to_list(vm.app->globals, v, false);
        v->ns = ns;
    });
}

void make_member(bool is_public) {
    for_each_declared([is_public](Var* v) {
        // Members go to the running object's list, or to the local scope when no object runs.
        Var* members = vm.object ? vm.object : vm.local_scope;
        if (members && v->scope != members && v->name) {
            // "PUBLIC n$ = 5" assigns before it declares: the value made in
            // the local scope goes with the name into the member list.
            bool fresh = vm.object && v->scope == vm.local_scope && !find_in_list_hash(members, v->hash);
            Var* local = v;
            // With reuse, a member of the same name already in the list is reset, not given the
            // local value.
            v = create_variable(members, v->name, true);
            if (v && fresh) copy_variable_value(v, local);
        }
        if (!v) return;
        if (is_public) v->flags |= VF_PUBLIC;
        else v->flags &= ~VF_PUBLIC;
    });
}

}  // namespace

// Only a variable currently found in the application globals gets a local record of its name,
// which then hides the global because lookup searches the local scope first; nothing happens when
// the local scope is the global list.
void bi_local(Node*) {
    for_each_declared([](Var* v) {
        if (!vm.app || v->scope != vm.app->globals || vm.local_scope == vm.app->globals) return;
        if (v->name) create_variable(vm.local_scope, v->name, true);
    });
}

void bi_global(Node*) { make_global(0); }
void bi_nglobal(Node*) { make_global(lookup_namespace()); }
void bi_protect(Node*) {
    for_each_declared([](Var* v) { v->read_only = 1; });
}
void bi_unprotect(Node*) {
    for_each_declared([](Var* v) { v->read_only = 0; });
}
void bi_static(Node*) {
    // Without the ownership flag, free_value no longer frees the variable's buffer.
    for_each_declared([](Var* v) { v->flags &= ~VF_OWNS_DATA; });
}
void bi_public(Node*) { make_member(true); }
void bi_private(Node*) { make_member(false); }

void bi_readwrite(Node*) {
    // Arguments: the variable, then two numbers read as node addresses; a value that is not a
    // procedure's start clears that procedure.
    std::vector<Cell> a = pop_args(3);
    Var* v = arg_variable(a[0]);
    if (!v) return;
    // Procedure references come from the program: only real procedures count.
    auto procedure = [](const Cell& c) -> Node* {
        auto* n = static_cast<Node*>(arena::pointer_from(cell_number(&c)));
        return n && procedure_of_start(n) ? n : nullptr;
    };
    v->read_proc = procedure(a[1]);
    v->write_proc = procedure(a[2]);
}

void bi_noexplicitcheck(Node*) { vm.no_explicit_check = 1; }

}  // namespace zal
