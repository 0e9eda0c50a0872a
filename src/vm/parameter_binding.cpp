// Binding arguments to parameter variables (PARMSPUSHVAR and the fused
// PARMSPUSHVARVAR) and collecting variadic arguments (NPARMS).
#include <cstring>
#include "core/scope.h"
#include "core/var_names.h"
#include "core/object_lifetime.h"
#include "platform/arena.h"
#include "vm/assignment.h"
#include "vm/node_chain.h"
#include "vm/node_handlers.h"
#include "vm/var_access.h"
#include "vm/vm_hooks.h"

namespace zal {

// The parameter's record: the cached one while its list is in use, else
// the record at the remembered position of the local scope (another
// recycled scope of the procedure: recursion), else found or created by
// name with reuse.
static inline Var* cached_parameter(Var* v, Var* cached_scope) {
    if (__builtin_expect(v && v->name && (cached_scope == vm.local_scope || (cached_scope && cached_scope == g_shared_list)),
                         1))
        return v;
    return nullptr;
}

static Var* parameter_variable(const char* name, uint32_t hash, Var** cached_var, Var** cached_scope,
                               uint16_t* cached_pos) {
    if (Var* v = cached_parameter(*cached_var, *cached_scope)) return v;
    if (!name) return nullptr;
    if (*cached_pos) {
        Var* r = local_record_at(*cached_pos);
        if (r && r->name && r->hash == hash) {
            // What creation with reuse does to the record it finds.
            reset_variable_quick(r, true, false);
            r->ns = lookup_namespace();
            *cached_var = r;
            *cached_scope = vm.local_scope;
            return r;
        }
    }
    Var* v = create_variable(vm.local_scope, name, true);
    if (v) {
        *cached_var = v;
        *cached_scope = v->scope == g_shared_list && g_shared_list ? g_shared_list : vm.local_scope;
        *cached_pos = *cached_scope == vm.local_scope && v->hash == hash ? local_position_of(v) : 0;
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
    if (!a.data && !(a.flags & CF_MATRIX) && plain_number_var(p)) {
        p->number = a.number;   // what storing a bare number does to such a record
        return;
    }
    bool wide = a.data && (a.flags & CF_WIDE);
    if (a.data) set_value(p, a.data, a.number, nullptr, value_size(a.data, wide));
    else set_value(p, nullptr, a.number, nullptr, 0);
    if (a.flags & CF_MATRIX) p->flags |= VF_MATRIX;
    if (wide) p->flags |= VF_WIDE;
}

// The parameter at position `position` (0 = first) takes an argument only
// when more than that many lie above the caller's save mark: with fewer
// arguments than parameters the first parameters take them, the others stay
// empty, and the caller's cells are never reached.
// A bare number into a parameter that holds a bare number, when the
// argument is there: what every rule of bind_next_argument comes to in
// that case. False leaves everything to it.
static inline bool bind_bare_number(Var* p, intptr_t position) {
    App* app = vm.app;
    Cell* top = app->stack_top;
    uint32_t marks = app->save_mark_count;
    if (__builtin_expect(!p || marks == 0 || marks > kMaxSaveMarks, 0)) return false;
    if (static_cast<intptr_t>(top->depth) - static_cast<intptr_t>(app->save_marks[marks - 1]->depth) <= position)
        return false;
    if ((reinterpret_cast<uintptr_t>(top->data) | reinterpret_cast<uintptr_t>(top->slot) |
         reinterpret_cast<uintptr_t>(top->temp_blocks)) ||
        (top->flags & (CF_BYREF | CF_LIST_ELEMENT | CF_MATRIX | CF_OBJECT_RESULT)) ||
        (top->var && (top->var->flags & VF_OBJECT)) || !plain_number_var(p))
        return false;
    p->number = top->number;
    app->stack_top = top->down;   // above the mark, so never the bottom cell
    return true;
}

static __attribute__((noinline)) void bind_next_argument(Var* p, intptr_t position) {
    // A bare number into a parameter that holds a bare number: what every
    // rule below comes to in that case.
    Cell* top = vm.app->stack_top;
    if (p && top->down && !top->data && !top->slot && !top->temp_blocks &&
        !(top->flags & (CF_BYREF | CF_LIST_ELEMENT | CF_MATRIX | CF_OBJECT_RESULT)) && !(top->var && (top->var->flags & VF_OBJECT)) &&
        plain_number_var(p) && count_above_mark() > position) {
        p->number = top->number;
        pop_cell();
        return;
    }
    if (!p) {
        if (count_above_mark() > position) drop_cell_blocks(pop_cell());
        return;
    }
    if (count_above_mark() <= position) return;   // missing argument: the reset parameter stays empty
    Cell a = *pop_cell();
    Var* s = a.var;
    // An object a call handed over: the caller's temporary keeps owning it.
    if (Var* head = (a.flags & CF_OBJECT_RESULT) ? object_at(a.number) : nullptr) {
        object_refer(p, object_class_name(head), a.number);
        return;
    }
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

// Binds the argument at position to the parameter whose record the node
// caches in (var, scope, pos). The cached record takes a bare number at
// once; a record found by lookup (recursion: another recycled scope) gets
// the same test.
static inline void bind_parameter(const char* name, uint32_t hash, Var** var, Var** scope, uint16_t* pos,
                                  uint32_t position) {
    Var* p = cached_parameter(*var, *scope);
    if (__builtin_expect(bind_bare_number(p, position), 1)) return;
    if (!p) {
        p = parameter_variable(name, hash, var, scope, pos);
        if (bind_bare_number(p, position)) return;
    }
    bind_next_argument(p, position);
}

void node_parmspushvar(Node* n) {
    bind_parameter(n->text, n->text_hash, &n->cached_var, &n->cached_scope, &n->cached_pos, n->aux);
}

// The first name is the later parameter (bound first), one position after
// the node's own.
void node_parmspushvarvar(Node* n) {
    const char* first = node_first_text(n);
    if (first && !n->text2_hash) n->text2_hash = name_hash_upper(first);
    bind_parameter(first, n->text2_hash, &n->cached_var2, &n->cached_scope2, &n->cached_pos2, n->aux + 1);
    bind_parameter(n->text, n->text_hash, &n->cached_var, &n->cached_scope, &n->cached_pos, n->aux);
}

// The arguments lie above the caller's save mark. The mark stays: the
// call site's DROPFCTSTACK releases it, as for any call.
void node_nparms(Node*) {
    int count = count_above_mark();
    Cell* mark = vm.app->stack_top;
    for (int i = 0; i < count; ++i) mark = mark->down;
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
