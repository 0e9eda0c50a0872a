// Built-ins that find and call procedures by name or reference: call,
// getproc, getprocex, curproc, functions, objaddr, alloceval, freeeval, addr.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "core/scope.h"
#include "platform/arena.h"
#include "platform/text.h"
#include "vm/app_record.h"
#include "vm/call_support.h"
#include "vm/eval_scopes.h"
#include "vm/node_handlers.h"
#include "vm/operators.h"
#include "vm/procedure_builtins.h"
#include "vm/var_access.h"
#include "vm/vm_hooks.h"

namespace zal {

// The number is only trusted once it matches the start node of a procedure in some loaded
// application, found by a linear scan of every application and procedure; `!(reference > 0)` also
// turns away NaN.
Node* checked_procedure(double reference, App** owner) {
    if (!(reference > 0)) return nullptr;
    void* p = arena::pointer_from(reference);
    for (App* a = vm.apps; a; a = a->next)
        for (uint32_t i = 0; i < a->proc_count; ++i)
            if (a->procs[i] && a->procs[i]->start == p) {
                if (owner) *owner = a;
                return a->procs[i]->start;
            }
    return nullptr;
}

// Application argument: 0 is the current one; anything not loaded is none.
static App* app_argument(const Cell& c) {
    // Any number other than zero is taken as an application's address and kept only if
    // `app_is_loaded` accepts it.
    double number = cell_value_number(c, nullptr);
    if (number == 0) return vm.app;
    auto* app = static_cast<App*>(arena::pointer_from(number));
    return app_is_loaded(app) ? app : nullptr;
}

// Call caches live in the calling node's target, unless a jump prefix
// merged into the node owns that field.
static bool node_may_cache(const Node* n) {
    return n && n->handler != prefix_jump_if_false && n->handler != prefix_jump;
}

static std::string upper(std::string s) { return upper_ascii(s); }

// A procedure that takes any number of arguments is named by its
// parameterless signature, so a lookup by the argument count misses it;
// by name, a function before a procedure, as the counted lookup prefers.
static ProcRecord* variadic_procedure(App* app, const std::string& name) {
    // A name that already carries a signature has been looked up exactly, so there is no fallback
    // for it.
    if (name.find('(') != std::string::npos) return nullptr;
    ProcRecord* procedure = nullptr;
    for (uint32_t i = 0; i < app->proc_count; ++i) {
        ProcRecord* p = app->procs[i];
        // The name must be followed directly by '(', so "FOO" matches "FOO(0,1)" but not
        // "FOOBAR(0,1)".
        if (!p || !p->variadic || !p->name || std::strncmp(p->name, name.c_str(), name.size()) != 0 ||
            p->name[name.size()] != '(')
            continue;
        // A function is returned at once; the first procedure found is kept in case no function
        // turns up.
        if (p->is_function) return p;
        if (!procedure) procedure = p;
    }
    return procedure;
}

// Arguments beyond the callee's parameters, the last written; none for a
// procedure that takes any number. The parameter count is in the
// signature its first node carries, "NAME(count,kind)".
static int surplus_arguments(const Node* start, int argc) {
    if (!start || start->kind == NK_STARTPROCUNDEF || !start->text) return 0;
    const char* paren = std::strrchr(start->text, '(');
    if (!paren) return 0;
    // `atoi` reads the count after the last '('. For example, "SUM(2,1)" called with 5 arguments
    // gives 3 surplus.
    int params = std::atoi(paren + 1);
    return argc > params ? argc - params : 0;
}

static Node* resolve_for_call(Node* n, App* app, const Cell& proc, int argc) {
    // A cell without text is a reference, and the procedure it names must belong to the target
    // application.
    if (!proc.data) {
        App* owner = nullptr;
        Node* start = checked_procedure(proc.number, &owner);
        return start && owner == app ? start : nullptr;
    }
    std::string name = upper(cell_narrow_text(proc));
    uint32_t hash = name_hash(name);
    bool cache = node_may_cache(n);
    // A cached target is reused only for the same name hash, argument count and application
    // address, the address being kept in `n->number`.
    if (cache && n->target && n->text_hash == hash && n->aux == argc && n->number == arena::address_of(app))
        return n->target;
    ProcRecord* found = nullptr;
    if (name.find('(') != std::string::npos) {
        found = app_find_procedure(app, name.c_str());
    } else {
        char sig[600];
        // The function signature is tried before the procedure one. "FOO" with 2 arguments tries
        // "FOO(2,1)" and then "FOO(2,0)"; `%.500s` keeps the text within `sig`.
        std::snprintf(sig, sizeof sig, "%.500s(%d,1)", name.c_str(), argc);
        found = app_find_procedure(app, sig);
        if (!found) {
            std::snprintf(sig, sizeof sig, "%.500s(%d,0)", name.c_str(), argc);
            found = app_find_procedure(app, sig);
        }
    }
    if (!found) found = variadic_procedure(app, name);
    if (!found) return nullptr;
    // Only successful lookups are cached, so a miss is searched again on every call.
    if (cache) {
        n->target = found->start;
        n->text_hash = hash;
        n->aux = argc;
        n->number = arena::address_of(app);
    }
    return found->start;
}

void bi_call(Node* n) {
    // The cells above the mark are the application, then the procedure, then the arguments in the
    // order they were written; fewer than two cells are discarded.
    Cell* mark = release_save_mark();
    int count = cells_above(mark);
    if (count < 2) {
        vm.app->stack_top = mark;
        return;
    }
    // These are copies, because the argument moves below overwrite both cells.
    Cell app_cell = *mark->up;
    Cell proc_cell = *mark->up->up;
    int argc = count - 2;
    App* caller = vm.app;
    App* target = app_argument(app_cell);
    Node* start = target ? resolve_for_call(n, target, proc_cell, argc) : nullptr;

    // An application that is not loaded gives no start, so it goes this way and yields 0.
    if (target == caller || !target) {
        // Move the arguments down over the two leading cells.
        Cell* dst = mark->up;
        Cell* src = dst->up->up;
        // Each argument moves two cells down. With 2 arguments, the cells at mark+3 and mark+4
        // land on mark+1 and mark+2, and their temporaries go with them.
        for (int i = 0; i < argc; ++i, dst = dst->up, src = src->up) move_cell_value(dst, src);
        caller->stack_top = mark;
        for (int i = 0; i < argc; ++i) caller->stack_top = caller->stack_top->up;
        // Nothing to run still yields its one value, so that an enclosing
        // expression keeps its operands.
        if (!start) {
            caller->stack_top = mark;
            push_number(0);
            return;
        }
        // The surplus is popped from the top, which holds the last arguments written, and each
        // popped cell's blocks are freed.
        for (int surplus = surplus_arguments(start, argc); surplus > 0; --surplus) drop_cell_blocks(pop_cell());
        // A mark under the arguments keeps binding from reaching below them.
        Cell* top = caller->stack_top;
        // With the top lowered to the mark for a moment, `set_save_mark` records the mark itself,
        // so the parameter binding counts only the arguments.
        caller->stack_top = mark;
        set_save_mark();
        caller->stack_top = top;
        run_procedure(caller, start, nullptr);
        // Releasing the mark balances the one set above; whatever the procedure left on the stack
        // stays there as the result.
        release_save_mark();
        return;
    }

    // Another application: the arguments travel to its stack.
    std::vector<Cell> args;
    argc -= surplus_arguments(start, argc);
    // The arguments start at the third cell above the mark; they are copied out before the
    // caller's stack is cut back, and the surplus falls away because the loop stops after `argc`
    // cells.
    for (Cell* c = mark->up->up->up; argc-- > 0 && c; c = c->up) args.push_back(*c);
    caller->stack_top = mark;
    if (!start) {
        push_number(0);
        return;
    }
    // `push_cell` and the save marks act on `vm.app`, so the target is made current while its
    // stack is being used.
    vm.app = target;
    Cell* before = target->stack_top;
    set_save_mark();
    for (const Cell& a : args) push_cell(a.number, a.data, a.var, a.slot, a.flags);
    run_procedure(target, start, nullptr);
    // `vm.app` is set to the target again so that the mark is released on the target's stack.
    vm.app = target;
    release_save_mark();
    Cell result{};
    // Any change to the target's top counts as one result: the top cell is taken, and resetting to
    // `before` discards everything else.
    bool has_result = target->stack_top != before;
    if (has_result) result = *pop_cell();
    target->stack_top = before;
    vm.app = caller;
    // The result is rebuilt on the caller's stack from its wide text, narrow text or number.
    if (!has_result) push_number(0);
    else if (cell_is_wide(result)) push_new_wide(cell_wide_text(result));
    else if (result.data) push_new_text(cell_narrow_text(result));
    else push_number(result.number);
}

void bi_getproc(Node* n) {
    // The name is on top, with the application below it.
    Cell name_cell = *pop_cell();
    Cell app_cell = *pop_cell();
    App* app = app_argument(app_cell);
    if (!app) {
        push_number(0);
        return;
    }
    std::string name = upper(cell_narrow_text(name_cell));
    size_t paren = name.find('(');
    // Any signature is cut off, so "foo(2,1)" is looked up as "FOO".
    if (paren != std::string::npos) name.resize(paren);
    uint32_t hash = name_hash(name);
    bool cache = node_may_cache(n);
    // Unlike `bi_call`, this cache keeps the application address in `aux`.
    if (cache && n->target && n->text_hash == hash && n->aux == static_cast<intptr_t>(arena::address_of(app))) {
        push_number(arena::address_of(n->target));
        return;
    }
    ProcRecord* p = app_find_procedure(app, name.c_str());
    if (p && cache) {
        n->target = p->start;
        n->text_hash = hash;
        n->aux = arena::address_of(app);
    }
    push_number(p ? arena::address_of(p->start) : 0);
}

void bi_getprocex(Node* n) {
    // The arguments are popped top first: kind, count, name, application.
    double kind = cell_number(pop_cell());
    double count = cell_number(pop_cell());
    Cell name_cell = *pop_cell();
    Cell app_cell = *pop_cell();
    App* app = app_argument(app_cell);
    if (!app) {
        push_number(0);
        return;
    }
    int c = static_cast<int>(count), k = static_cast<int>(kind);
    std::string name = upper(cell_narrow_text(name_cell));
    uint32_t hash = name_hash(name);
    // The count and kind are folded into one cached number; count 2 with kind 1 gives 5.
    double key = c * 2.0 + k;
    bool cache = node_may_cache(n);
    if (cache && n->target && n->text_hash == hash && n->aux == static_cast<intptr_t>(arena::address_of(app)) &&
        n->number == key) {
        push_number(arena::address_of(n->target));
        return;
    }
    char sig[600];
    std::snprintf(sig, sizeof sig, "%.500s(%d,%d)", name.c_str(), c, k);
    ProcRecord* p = app_find_procedure(app, sig);
    if (p && cache) {
        n->target = p->start;
        n->text_hash = hash;
        n->aux = arena::address_of(app);
        n->number = key;
    }
    push_number(p ? arena::address_of(p->start) : 0);
}

void bi_curproc(Node*) {
    // The name loses its signature, and is empty when no procedure is running.
    std::string name = vm.proc_name ? vm.proc_name : "";
    size_t paren = name.find('(');
    if (paren != std::string::npos) name.resize(paren);
    push_new_text(name);
}

void bi_functions(Node*) {
    // When `all` is zero, library entries are left out.
    double all = cell_number(pop_cell());
    Cell list_cell = *pop_cell();
    Var* list = cell_variable(&list_cell);
    if (!list) {
        push_number(0);
        return;
    }
    reset_variable(list, false, false);
    list->flags |= VF_LIST;
    int count = 0;
    // The registry is walked from its last entry to its first, each name being added at the front
    // of the list; the number of names added is pushed.
    for (int i = registry_count() - 1; i >= 0; --i) {
        const RegistryEntry& e = registry_entry(i);
        if (!e.name || (all == 0 && e.library)) continue;
        g_vm_hooks.list_add_front(list, 0, e.name, false, nullptr);
        ++count;
    }
    push_number(count);
}

void bi_objaddr(Node*) {
    Cell c = *pop_cell();
    Var* v = cell_variable(&c);
    // The alias is resolved, so a by-reference variable reports the number of the object it stands
    // for.
    if (v) v = resolve_alias(v);
    push_number(v && (v->flags & VF_OBJECT) ? v->number : 0);
}

void bi_alloceval(Node*) {
    Var* head = new_scope_sentinel(vm.app);
    // The scope is recorded, so `freeeval` accepts only scopes made here; 0 is pushed when no
    // scope was made.
    note_eval_scope(head);
    push_number(head ? arena::address_of(head) : 0);
}

void bi_freeeval(Node*) {
    Cell c = *pop_cell();
    auto* head = static_cast<Var*>(arena::pointer_from(cell_value_number(c, nullptr)));
    if (!forget_eval_scope(head)) return;   // not a scope made by alloceval
    if (vm.local_scope == head) return;      // still in use: keep it
    // The scope's variables are cleared before the sentinel itself is freed.
    clear_scope(head, true);
    arena::free(head);
}

void bi_addr(Node*) {
    Cell value = *pop_cell();
    push_reference_of(value);
}

}  // namespace zal
