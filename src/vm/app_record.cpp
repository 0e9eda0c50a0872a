// Program images and their procedure tables.
#include <cstring>
#include <cstdlib>
#include "core/object_lifetime.h"
#include "core/scope.h"
#include "platform/arena.h"
#include "vm/app_record.h"
#include "vm/eval_scopes.h"
#include "vm/node_chain.h"
#include "vm/vm_hooks.h"

namespace zal {

// The sentinel's scope field points at itself; the result is null when the heap has no room.
Var* new_scope_sentinel(App* app) {
    auto* head = static_cast<Var*>(arena::alloc(app->heap, sizeof(Var)));
    if (head) head->scope = head;
    return head;
}

// Only ASCII a to z are raised; a null text becomes an empty copy, and the result is null when the
// heap is full.
static char* upper_copy(arena::Heap* heap, const char* text) {
    if (!text) text = "";
    char* copy = arena::strdup(heap, text);
    if (copy)
        for (char* p = copy; *p; ++p)
            if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
    return copy;
}

// Appending keeps load order, so lookups that walk the list, such as findapp, find the earliest
// image first.
static void link_at_tail(App* app) {
    App** link = &vm.apps;
    App* last = nullptr;
    while (*link) {
        last = *link;
        link = &(*link)->next;
    }
    app->prev = last;
    *link = app;
}

// Stack bottom, stack top and global list are the parent's own pointers, so the nested image
// pushes onto the same stack and sees the same globals.
App* app_create_nested(App* parent, const char* name, const char* path, int32_t run_mode) {
    if (!parent || !parent->heap) return nullptr;
    auto* app = static_cast<App*>(arena::alloc(parent->heap, sizeof(App)));
    if (!app) return nullptr;
    app->heap = parent->heap;
    app->shares_parent = 1;
    app->parent = parent;
    app->name = upper_copy(parent->heap, name);
    app->path = upper_copy(parent->heap, path);
    app->run_mode = run_mode;
    app->bottom = parent->bottom;
    app->stack_top = parent->stack_top;
    app->globals = parent->globals;
    // The heap is the parent's and must survive, so each block is freed singly instead of
    // destroying the heap.
    if (!app->name || !app->path) {
        arena::free(app->name);
        arena::free(app->path);
        arena::free(app);
        return nullptr;
    }
    link_at_tail(app);
    return app;
}

App* app_create(const char* name, const char* path, int32_t run_mode) {
    arena::Heap* heap = arena::heap_create();
    if (!heap) return nullptr;
    // The record itself is seen by programs (findapp), so it lives in the arena.
    auto* app = static_cast<App*>(arena::alloc(heap, sizeof(App)));
    if (!app) {
        arena::heap_destroy(heap);
        return nullptr;
    }
    app->heap = heap;
    app->name = upper_copy(heap, name);
    app->path = upper_copy(heap, path);
    app->run_mode = run_mode;
    app->bottom = static_cast<Cell*>(arena::alloc(heap, sizeof(Cell)));
    app->stack_top = app->bottom;
    app->globals = new_scope_sentinel(app);
    // One check covers all four allocations: destroying the private heap takes back whichever of
    // them succeeded.
    if (!app->bottom || !app->globals || !app->name || !app->path) {
        arena::heap_destroy(heap);
        return nullptr;
    }
    link_at_tail(app);
    return app;
}

bool app_is_loaded(const App* app) {
    for (App* a = vm.apps; a; a = a->next)
        if (a == app) return true;
    return false;
}


static void unlink_app(App* app) {
    // A record with no predecessor is treated as the list head only if vm.apps points at it, so an
    // already unlinked record leaves the head alone.
    if (app->prev) app->prev->next = app->next; else if (vm.apps == app) vm.apps = app->next;
    if (app->next) app->next->prev = app->prev;
    app->prev = app->next = nullptr;
}

// A nested image gives back, block by block, what it took from its
// parent's heap; the parent's stack and global list stay.
static void release_nested(App* app) {
    if (app->deferred_build && g_vm_hooks.release_deferred_build) g_vm_hooks.release_deferred_build(app);
    free_temporaries(app, 0);
    for (RecycledScope* r = app->recycled; r;) {
        RecycledScope* next = r->next;
        // Skipping the globals head protects the parent's global list, which the nested image
        // shares.
        if (r->head && r->head != app->globals) {
            clear_scope(r->head, true);
            free_scope_records(app, r->head);
            arena::free(r->head);
        }
        arena::free(r);
        r = next;
    }
    while (app->code_buffer) delete_node(app, app->code_buffer, false);
    for (uint32_t i = 0; i < app->proc_count; ++i) {
        if (!app->procs[i]) continue;
        arena::free(app->procs[i]->name);
        arena::free(app->procs[i]);
    }
    std::free(app->extra_marks);
    arena::free(app->name);
    arena::free(app->path);
    arena::free(app);
}

void release_app_now(App* app) {
    // Clears the exiting marker so that it never points into a destroyed heap.
    if (vm.exiting_app == app) vm.exiting_app = nullptr;
    if (app->shares_parent) return release_nested(app);
    if (app->deferred_build && g_vm_hooks.release_deferred_build) g_vm_hooks.release_deferred_build(app);
    forget_eval_scopes_in(app->heap);
    // Images nested in this one live in its heap: they go with it.
    for (App* a = vm.apps; a;) {
        App* next = a->next;
        // Nested images live inside this heap, so they are unlinked and flagged freed; the flag
        // makes a later app_free on them return early.
        if (a->shares_parent && a->heap == app->heap) {
            unlink_app(a);
            a->freed = 1;
        }
        a = next;
    }
    // Destructors of the image's objects run in the image while it still
    // exists; the raised call depth keeps their returns from releasing it again.
    App* saved_app = vm.app;
    if (app->classes) {
        vm.app = app;
        app->call_depth++;
    }
    // A nested image shares its parent's global list; only its own is cleared.
    if (!app->parent && app->globals) clear_scope(app->globals, true);
    for (RecycledScope* r = app->recycled; r; r = r->next)
        if (r->head) clear_scope(r->head, true);
    if (app->classes) {
        app->call_depth--;
        vm.app = saved_app;
    }
    std::free(app->extra_marks);
    forget_object_pool(app->heap);
    // The record itself lies in this heap, so app must not be touched after this call.
    arena::heap_destroy(app->heap);
}

void app_free(App* app) {
    // The freed flag makes a second call do nothing, and so does a call on a nested image already
    // unlinked together with its parent.
    if (!app || app->freed) return;
    app->freed = 1;
    unlink_app(app);
    if (g_vm_hooks.release_windows) g_vm_hooks.release_windows(app);
    // Code of this image still runs: release it when it unwinds.
    if (app->call_depth > 0) return;
    release_app_now(app);
}

ProcRecord* app_add_procedure(App* app, const char* signature, Node* start) {
    // A full table returns null without allocating; records are appended, so lookups see them in
    // definition order.
    if (app->proc_count >= kMaxProcedures) return nullptr;
    auto* rec = static_cast<ProcRecord*>(arena::alloc(app->heap, sizeof(ProcRecord)));
    if (!rec) return nullptr;
    rec->name = arena::strdup(app->heap, signature ? signature : "");
    rec->start = start;
    app->procs[app->proc_count++] = rec;
    return rec;
}

// For example, a wanted SUM without '(' matches SUM(A) but not SUMX(A), since the character after
// the name must be '('. When wanted has '(', a stored SUM,2(...) matches any wanted text that
// begins with SUM followed by a comma; a stored signature with no comma, or whose comma is
// followed by 0, must equal wanted exactly.
static bool signature_matches(const char* have, const char* wanted) {
    const char* paren = std::strchr(wanted, '(');
    if (!paren) {
        size_t n = std::strlen(wanted);
        return std::strncmp(have, wanted, n) == 0 && have[n] == '(';
    }
    const char* comma = std::strchr(have, ',');
    if (comma && comma[1] != '0') {
        size_t n = static_cast<size_t>(comma - have);
        return std::strncmp(have, wanted, n) == 0 && wanted[n] == ',';
    }
    return std::strcmp(have, wanted) == 0;
}

ProcRecord* app_find_procedure(App* app, const char* wanted) {
    if (!app || !wanted) return nullptr;
    for (uint32_t i = 0; i < app->proc_count; ++i) {
        ProcRecord* p = app->procs[i];
        if (p && p->name && signature_matches(p->name, wanted)) return p;
    }
    return nullptr;
}

// Scans every loaded image in list order; owner is left untouched when nothing matches.
ProcRecord* procedure_of_start(const Node* start, App** owner) {
    for (App* a = vm.apps; a; a = a->next)
        for (uint32_t i = 0; i < a->proc_count; ++i)
            if (a->procs[i] && a->procs[i]->start == start) {
                if (owner) *owner = a;
                return a->procs[i];
            }
    return nullptr;
}

App* app_of_start(const Node* start) {
    App* owner = nullptr;
    // Null when no loaded image defines a procedure starting at that node.
    procedure_of_start(start, &owner);
    return owner;
}

}  // namespace zal
