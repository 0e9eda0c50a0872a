// Run procedure: the activation of a procedure, its local scope, and the
// loop that calls each node's handler until the stop flag rises.
#include <cstring>
#include <pthread.h>
#include "core/scope.h"
#include "platform/arena.h"
#include "vm/activation.h"
#include "vm/app_record.h"
#include "vm/fault_guard.h"
#include "vm/number_function.h"
#include "vm/runtime_error.h"
#include "vm/vm_hooks.h"

namespace zal {

Machine vm;

// Lowest usable stack address of this thread plus a safety margin.
static thread_local char* t_stack_floor = nullptr;

static char* stack_floor() {
    if (!t_stack_floor) {
        pthread_attr_t attr;
        void* base = nullptr;
        size_t size = 0;
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            pthread_attr_getstack(&attr, &base, &size);
            pthread_attr_destroy(&attr);
        }
        size_t margin = 256 * 1024;
        if (size < 4 * margin) margin = size / 4;
        t_stack_floor = static_cast<char*>(base) + margin;
    }
    return t_stack_floor;
}

size_t stack_room() {
    char* here = static_cast<char*>(__builtin_frame_address(0));
    char* floor = stack_floor();
    return here > floor ? static_cast<size_t>(here - floor) : 0;
}

static inline bool stack_exhausted() {
    char* here = static_cast<char*>(__builtin_frame_address(0));
    char* floor = t_stack_floor;
    if (__builtin_expect(!floor, 0)) floor = stack_floor();
    return here < floor;
}

// STARTPROC nodes keep their procedure's recycled scopes that are not in
// use on a free list (newest first), so taking and giving back are O(1).
static RecycledScope* take_recycled_scope(Node* start) {
    RecycledScope* r = start->recycled;
    if (!r) return nullptr;
    start->recycled = r->next_same_proc;
    r->next_same_proc = nullptr;
    r->in_use = 1;
    return r;
}

static void give_back_scope(App* app, Node* start, Var* scope, RecycledScope* entry) {
    if (!entry) {
        entry = static_cast<RecycledScope*>(arena::alloc(app->heap, sizeof(RecycledScope)));
        if (!entry) return;
        entry->head = scope;
        entry->proc = start;
        entry->next = app->recycled;
        if (entry->next) entry->next->prev = entry;
        app->recycled = entry;
    }
    entry->in_use = 0;
    entry->next_same_proc = start->recycled;
    start->recycled = entry;
    if (scope->next && scope != app->globals) clear_scope(scope, false);
}

// The record of SELF$ or OBJECTNAME$ in a method's scope: a recycled scope
// still holds it by name, and a search by the known hash finds it at once.
static Var* method_record(Var* scope, const char* name, uint32_t hash) {
    for (Var* r = scope->next; r; r = r->next)
        if (r->name && r->hash == hash) {
            // What creation with reuse does to a record of the current local scope.
            if (r->flags || r->data || r->alias) reset_variable(r, true, false);
            r->ns = vm.node ? vm.node->ns : 0;
            return r;
        }
    return create_variable(scope, name, true);
}

struct MethodRecords {
    Var* self = nullptr;
    Var* name = nullptr;
};

// SELF$ and OBJECTNAME$ carry the class name. The scope's head keeps one
// copy of it between calls (a scope serves one procedure, whose object is
// mostly of one class), so that a method call allocates nothing for them.
static MethodRecords adopt_pending_object(Var* scope) {
    static const uint32_t self_hash = name_hash("SELF$");
    static const uint32_t objectname_hash = name_hash("OBJECTNAME$");
    Var* object = vm.pending_object;
    vm.pending_object = nullptr;
    // The member list head carries the class name (and its hash).
    const char* class_name = object && object->data ? static_cast<const char*>(object->data) : "";
    auto* kept = static_cast<char*>(scope->data);
    if (!kept || std::strcmp(kept, class_name) != 0) {
        if (scope->flags & VF_OWNS_DATA) arena::free(kept);
        kept = arena::strdup(vm.app->heap, class_name);
        scope->data = kept;
        scope->flags |= VF_OWNS_DATA;   // freed when the scope is released
    }
    MethodRecords records;
    if ((records.self = method_record(scope, "SELF$", self_hash))) {
        records.self->flags |= VF_OBJECT;
        records.self->number = arena::address_of(object);
        records.self->data = kept;
        records.self->class_hash = object && object->class_hash ? object->class_hash : name_hash_upper(class_name);
    }
    if ((records.name = method_record(scope, "OBJECTNAME$", objectname_hash))) records.name->data = kept;
    vm.object = object;
    return records;
}

// The records give the head's copy back before the scope is reset; a
// record the method assigned to owns its own value.
static void release_method_records(Var* scope, const MethodRecords& records) {
    if (records.self && records.self->data == scope->data && (records.self->flags & VF_OBJECT) &&
        !(records.self->flags & VF_OWNS_DATA)) {
        records.self->data = nullptr;
        records.self->flags &= ~VF_OBJECT;
    }
    if (records.name && records.name->data == scope->data && !(records.name->flags & VF_OWNS_DATA))
        records.name->data = nullptr;
}

// Images nested in another one run on its parameter stack: the stack
// state moves with the run from one image record to the other.
static void copy_stack_state(App* to, const App* from) {
    to->stack_top = from->stack_top;
    uint32_t n = from->save_mark_count;
    uint32_t in_array = n < kMaxSaveMarks ? n : kMaxSaveMarks;
    std::memcpy(to->save_marks, from->save_marks, in_array * sizeof(Cell*));
    for (uint32_t i = kMaxSaveMarks; i < n; ++i)
        if (Cell** slot = extra_mark_slot(to, i)) *slot = from->extra_marks[i - kMaxSaveMarks];
    to->save_mark_count = n;
}

// A processor exception caught by the guard of this activation: report
// it, then resume at the handler of a TRY block this activation opened, or
// stop (an outer activation with a TRY block resumes at its handler).
static bool resume_after_fault(App* app, uint32_t try_base) {
    handle_processor_exception(app, vm.proc_name, t_last_fault.code, t_last_fault.address);
    if (vm.try_depth > try_base) {
        vm.node = vm.try_stack[vm.try_depth - 1];
        vm.stop = 0;
        return (vm.node = vm.node->next) != nullptr;
    }
    if (vm.try_depth > 0) vm.exception_pending = 1;
    vm.stop = 1;
    return false;
}

// The node loop of one activation: one indirect call per node. Faults
// raised by handlers return here through the guard frame.
static __attribute__((noinline)) void run_nodes(App* app, uint32_t try_base) {
    GuardFrame frame;
    frame.outer = t_guard;
    t_guard = &frame;
    if (ZAL_GUARD_SET(frame) != 0) {
        t_guard = &frame;
        if (!resume_after_fault(app, try_base)) {
            t_guard = frame.outer;
            return;
        }
    }
    for (;;) {
        Node* n = vm.node;
        n->handler(n);
        if (__builtin_expect(vm.stop, 0)) {
            // A processor exception in a called procedure resumes at the
            // handler of the TRY block this activation opened.
            if (vm.exception_pending && vm.try_depth > try_base && vm.exiting_app != app) {
                vm.exception_pending = 0;
                vm.stop = 0;
                vm.node = vm.try_stack[vm.try_depth - 1];
            } else {
                break;
            }
        }
        if (!(vm.node = vm.node->next)) break;
    }
    t_guard = frame.outer;
}

static __attribute__((noinline, cold)) void report_stack_exhausted(App* app) {
    App* saved_app = vm.app;
    vm.app = app;
    report_runtime_error(false, "Too many nested procedure calls, the stack is exhausted!");
    vm.app = saved_app;
}

// The last activation of an image has ended: an EXIT of it is over, and an
// image unloaded while it ran goes now.
static __attribute__((noinline)) void after_outermost_activation(App* app) {
    if (vm.exiting_app == app) {
        vm.exiting_app = nullptr;
        vm.stop = 0;
    }
    if (app->freed) release_app_now(app);
}

static Var* run_procedure_general(App* app, Node* start, Var* scope);

// The common activation: a procedure of the running image, its body
// built, a scope of its own recycled, and for a method (kMethod) the
// pending object. It does what run_procedure does in that case, with less
// to save and test.
template <bool kMethod>
static inline __attribute__((always_inline)) Var* run_plain_activation(App* app, Node* start) {
    RecycledScope* entry = take_recycled_scope(start);
    Var* scope = entry ? entry->head : new_scope_sentinel(app);
    if (__builtin_expect(!scope, 0)) {
        report_runtime_error(false, "Cannot allocate a local scope, not enough memory!");
        return nullptr;
    }
    Node* saved_node = vm.node;
    Var* saved_scope = vm.local_scope;
    const char* saved_name = vm.proc_name;
    const uint32_t try_base = vm.try_depth;
    vm.local_scope = scope;
    app->call_depth++;
    ActivationMark activation = begin_activation();
    Var* saved_object = nullptr;
    MethodRecords method_records;
    if constexpr (kMethod) {
        saved_object = vm.object;
        method_records = adopt_pending_object(scope);
    }
    vm.proc_name = start->text;

    vm.stop = 0;
    if (Node* first = start->next) {
        vm.node = first;
        run_nodes(app, try_base);
    }

    if (vm.exiting_app != app && !vm.exception_pending) vm.stop = 0;
    end_activation(activation);
    vm.try_depth = try_base;
    if constexpr (kMethod) release_method_records(scope, method_records);
    give_back_scope(app, start, scope, entry);
    if constexpr (kMethod) vm.object = saved_object;
    vm.local_scope = saved_scope;
    vm.app = app;
    vm.proc_name = saved_name;
    vm.node = saved_node;

    if (app->temporaries) free_temporaries(app, app->call_depth);
    if (--app->call_depth == 0) after_outermost_activation(app);
    if (try_base == 0) vm.exception_pending = 0;
    return scope;
}

static inline bool is_plain_activation(const App* app, const Node* start) {
    return !vm.start_skip && (app->run_mode == 0 || app->run_mode == -4) &&
           !__atomic_load_n(&start->deferred_body, __ATOMIC_ACQUIRE);
}

static __attribute__((noinline)) Var* run_method_activation(App* app, Node* start) {
    return run_plain_activation<true>(app, start);
}

// A call of a procedure that may be a number function (see
// vm/number_function.h): true when it was made, as register code or, when
// that went too deep, by its activation with register code off below it.
static inline bool made_as_number_function(App* app, Node* start) {
    uint8_t lowering = start->number_state;
    if (lowering == NS_NONE || lowering == NS_REFUSED) return false;
    NumberCall call = call_number_function(app, start);
    if (call == NumberCall::Declined) return false;
    if (call == NumberCall::TooDeep) {
        NumberCallsOff nodes_below;
        if (vm.pending_object) run_method_activation(app, start);
        else run_plain_activation<false>(app, start);
    }
    return true;
}

void call_procedure(Node* start) {
    App* app = vm.app;
    if (__builtin_expect(stack_exhausted(), 0)) {
        report_stack_exhausted(app);
        return;
    }
    if (__builtin_expect(!is_plain_activation(app, start), 0)) {
        run_procedure_general(app, start, nullptr);
        return;
    }
    copy_error_to_lasterror();
    if (made_as_number_function(app, start)) return;
    if (__builtin_expect(vm.pending_object != nullptr, 0)) run_method_activation(app, start);
    else run_plain_activation<false>(app, start);
}

Var* run_procedure(App* app, Node* start, Var* scope) {
    if (!app || !start) return nullptr;
    if (__builtin_expect(stack_exhausted(), 0)) {
        report_stack_exhausted(app);
        return nullptr;
    }
    if (__builtin_expect(!scope && app == vm.app && is_plain_activation(app, start), 1)) {
        copy_error_to_lasterror();
        // Methods come here; their arguments lie above the call's mark.
        if (vm.pending_object && made_as_number_function(app, start)) return nullptr;
        if (vm.pending_object) return run_method_activation(app, start);
        return run_plain_activation<false>(app, start);
    }
    return run_procedure_general(app, start, scope);
}

// Every other activation: a scope given by the caller, another image's
// procedure, a body still to be built, a run mode that keeps no recycled
// scopes.
static Var* run_procedure_general(App* app, Node* start, Var* scope) {
    App* saved_app = vm.app;
    copy_error_to_lasterror();

    Node* saved_node = vm.node;
    Var* saved_scope = vm.local_scope;
    const char* saved_name = vm.proc_name;
    Var* saved_object = nullptr;
    bool object_saved = false;
    MethodRecords method_records;
    uint32_t try_base = vm.try_depth;

    RecycledScope* entry = nullptr;
    // Only scopes chosen here are recycled; a given scope belongs to the caller.
    bool recycles = !scope && (app->run_mode == 0 || app->run_mode == -4);
    if (!scope) {
        if (__builtin_expect(recycles, 1)) {
            entry = take_recycled_scope(start);
            scope = entry ? entry->head : new_scope_sentinel(app);
        } else {
            scope = vm.local_scope ? vm.local_scope : app->globals;
        }
    }
    if (!scope) {
        vm.app = app;
        report_runtime_error(false, "Cannot allocate a local scope, not enough memory!");
        vm.app = saved_app;
        return nullptr;
    }

    const bool shared_stack = saved_app && saved_app != app && saved_app->bottom == app->bottom;
    if (__builtin_expect(shared_stack, 0)) copy_stack_state(app, saved_app);
    vm.local_scope = scope;
    vm.app = app;
    app->call_depth++;
    ActivationMark activation = begin_activation();

    if (vm.pending_object) {
        saved_object = vm.object;
        object_saved = true;
        method_records = adopt_pending_object(scope);
    }
    vm.proc_name = start->text;

    // A body left for its first call is built now (once, under a lock).
    if (__builtin_expect(__atomic_load_n(&start->deferred_body, __ATOMIC_ACQUIRE), 0) &&
        g_vm_hooks.build_deferred_body)
        g_vm_hooks.build_deferred_body(start);
    Node* first = start->next;
    if (vm.start_skip == 1) {
        for (int i = 0; i < 4 && first; ++i) first = first->next;
    } else if (vm.start_skip == 2) {
        for (int i = 0; i < 2 && first; ++i) first = first->next;
    }
    vm.start_skip = 0;

    vm.stop = 0;
    if (first) {
        vm.node = first;
        run_nodes(app, try_base);
    }

    if (vm.exiting_app != app && !vm.exception_pending) vm.stop = 0;
    end_activation(activation);
    // A TRY block left by RETURN, BREAK, EXIT or an error closes with its activation.
    vm.try_depth = try_base;

    if (object_saved) release_method_records(scope, method_records);
    if (recycles) give_back_scope(app, start, scope, entry);

    if (object_saved) vm.object = saved_object;
    vm.local_scope = saved_scope;
    if (__builtin_expect(shared_stack, 0)) copy_stack_state(saved_app, app);
    vm.app = saved_app;
    vm.proc_name = saved_name;
    vm.node = saved_node;

    if (app->temporaries) free_temporaries(app, app->call_depth);
    if (--app->call_depth == 0) after_outermost_activation(app);
    // EXIT ends only the exiting application: its caller continues.
    if (saved_app != app && vm.exiting_app == app) vm.stop = 0;
    if (try_base == 0) vm.exception_pending = 0;
    return scope;
}

}  // namespace zal
