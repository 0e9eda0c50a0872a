// Binding arguments to parameter variables (PARMSPUSHVAR and the fused
// PARMSPUSHVARVAR) and collecting variadic arguments (NPARMS).
#include <cstring>
#include "core/scope.h"
#include "platform/arena.h"
#include "vm/assignment.h"
#include "vm/node_chain.h"
#include "vm/node_handlers.h"
#include "vm/var_access.h"
#include "vm/vm_hooks.h"

namespace zal {

static Var* parameter_variable(const char* name, Var** cached_var, Var** cached_scope) {
    Var* v = *cached_var;
    if (v && v->name && (*cached_scope == vm.local_scope || (*cached_scope && *cached_scope == g_shared_list)))
        return v;
    if (!name) return nullptr;
    v = create_variable(vm.local_scope, name, true);
    if (v) {
        *cached_var = v;
        *cached_scope = v->scope == g_shared_list && g_shared_list ? g_shared_list : vm.local_scope;
    }
    return v;
}

static void adopt_blocks(Var* p, Cell& a) {
    if (!a.temp_blocks) return;
    OwnedBlock* tail = a.temp_blocks;
    while (tail->next) tail = tail->next;
    tail->next = p->owned;
    if (p->owned) p->owned->prev = tail;
    p->owned = a.temp_blocks;
    a.temp_blocks = nullptr;
}

static void bind_object(Var* p, Var* s) {
    const char* class_name = s->data ? static_cast<const char*>(s->data) : "";
    std::string upper(class_name);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    reset_variable(p, false, false);
    p->data = arena::strdup(vm.app->heap, upper.c_str());
    p->number = s->number;
    p->class_hash = name_hash(upper);
    p->flags = (p->flags | VF_OBJECT) & ~VF_OWNS_DATA;
}

static void bind_value(Var* p, const Cell& a) {
    bool wide = a.data && (a.flags & CF_WIDE);
    if (a.data) set_value(p, a.data, a.number, nullptr, value_size(a.data, wide));
    else set_value(p, nullptr, a.number, nullptr, 0);
    if (a.flags & CF_MATRIX) p->flags |= VF_MATRIX;
    if (wide) p->flags |= VF_WIDE;
}

// The argument is popped only when one lies above the caller's save mark:
// a call with fewer arguments than parameters leaves the caller's cells.
static void bind_next_argument(Var* p) {
    if (!p) {
        if (count_above_mark() > 0) drop_cell_blocks(pop_cell());
        return;
    }
    if (count_above_mark() == 0) return;   // missing argument: the reset parameter stays 0
    Cell a = *pop_cell();
    Var* s = a.var;
    if (s) {
        if (s->flags & VF_OBJECT) {
            bind_object(p, s);
        } else if (a.flags & CF_BYREF) {
            if (s != p) p->alias = s;
            if ((s->flags & (VF_LIST | VF_STRUCTURE | VF_MATRIX)) || s->elem_count) g_vm_hooks.copy_by_kind(p, s, true);
        } else if (a.flags & CF_LIST_ELEMENT) {
            bind_value(p, a);
        } else if (!a.data && !a.slot) {
            set_value(p, nullptr, a.number, nullptr, 0);
        } else if (!a.slot && ((s->flags & (VF_LIST | VF_STRUCTURE | VF_MATRIX)) || s->elem_count) &&
                   g_vm_hooks.copy_by_kind(p, s, false)) {
            // copied whole by the rules of its kind
        } else {
            bind_value(p, a);
        }
    } else {
        bind_value(p, a);
        adopt_blocks(p, a);
    }
}

void node_parmspushvar(Node* n) {
    bind_next_argument(parameter_variable(n->text, &n->cached_var, &n->cached_scope));
}

void node_parmspushvarvar(Node* n) {
    bind_next_argument(parameter_variable(node_first_text(n), &n->cached_var2, &n->cached_scope2));
    bind_next_argument(parameter_variable(n->text, &n->cached_var, &n->cached_scope));
}

void node_nparms(Node*) {
    Cell* mark = release_save_mark();
    int count = cells_above(mark);
    Var* args = create_variable(vm.local_scope, "ARGS$", true);
    if (args) {
        args->flags |= VF_LIST;
        Cell* c = vm.app->stack_top;
        for (int i = 0; i < count && c; ++i, c = c->down) {
            bool wide = c->data && (c->flags & CF_WIDE);
            if (c->var && (c->flags & CF_BYREF))
                g_vm_hooks.list_add_front(args, c->number, nullptr, false, c->var);
            else if (c->var && (c->var->flags & VF_OBJECT))
                g_vm_hooks.list_add_front(args, c->number, nullptr, false, nullptr);
            else
                g_vm_hooks.list_add_front(args, c->number, c->data, wide, nullptr);
        }
    }
    vm.app->stack_top = mark;
}

}  // namespace zal
