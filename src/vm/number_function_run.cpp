// Running number functions (see number_function.h): one loop over register
// code, calls between number functions on a register stack of the thread.
#include <algorithm>
#include "core/scope.h"
#include "vm/number_function.h"
#include "vm/param_stack.h"
#include "vm/runtime_error.h"

namespace zal {

using namespace number_steps;

namespace {

constexpr size_t kRegisters = 1 << 18;   // 2 MB of doubles per thread
constexpr size_t kFrames = 1 << 16;

struct Frame {
    const RegInstr* pc;
    double* base;
    const NumberFunction* f;
    const char* proc_name;   // the caller's, while a profiled callee runs
};

struct RegisterStack {
    double registers[kRegisters];
    Frame frames[kFrames];
};

// The thread's register stack, made on its first number call and freed
// when the thread ends.
thread_local RegisterStack* t_stack = nullptr;

__attribute__((noinline, cold)) RegisterStack* make_register_stack() {
    struct Owner {
        ~Owner() { delete t_stack; }
    };
    static thread_local Owner owner;
    (void)&owner;
    t_stack = new RegisterStack;
    return t_stack;
}

inline RegisterStack* register_stack() { return __builtin_expect(t_stack != nullptr, 1) ? t_stack : make_register_stack(); }

// Up while a call that filled the register stack runs its nodes: the calls
// below it run their nodes too, so a deep recursion is not started again
// at every level.
thread_local bool t_declined = false;

// A run of nodes takes at most this much of the thread's stack per nested
// call (about a quarter of it in optimized builds): register code nested
// deeper than the stack left allows them is left to the nodes, which refuse
// calls where the stack ends.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr size_t kNodeStackPerCall = 8192;
#else
constexpr size_t kNodeStackPerCall = 1024;
#endif

// A call runs its nodes after this many calls in a row that had to.
constexpr uint32_t kMissesBeforeRefusing = 16;

// Whether one of the names is a record of the list.
bool names_in(const NumberFunction* f, uint32_t first, uint32_t count, const Var* list) {
    for (const Var* r = list; r; r = r->next) {
        if (!r->name) continue;
        for (uint32_t i = first; i < first + count; ++i)
            if (f->name_hashes[i] == r->hash) return true;
    }
    return false;
}

// The form of the procedure a CALL node calls, when its names are its own:
// no local is a global (or, in explicit mode, undeclared), and inside a
// method none is a member of the object. A procedure is lowered on its
// second call from the nodes (one called once pays nothing), or on its
// first from register code (eager).
NumberFunction* callee_form_slow(App* app, Node* start, const Var* object, bool eager);

inline NumberFunction* callee_form(App* app, Node* start, const Var* object, bool eager) {
    if (__builtin_expect(__atomic_load_n(&start->number_state, __ATOMIC_ACQUIRE) == NS_LOWERED, 1)) {
        NumberFunction* f = start->number_function;
        if (!f->locals && !object) return f;
    }
    return callee_form_slow(app, start, object, eager);
}

__attribute__((noinline)) NumberFunction* callee_form_slow(App* app, Node* start, const Var* object, bool eager) {
    uint8_t state = __atomic_load_n(&start->number_state, __ATOMIC_ACQUIRE);
    if (state == NS_CANDIDATE || state == NS_SEEN) {
        // A body left for its first call is built by running its nodes.
        if (__atomic_load_n(&start->deferred_body, __ATOMIC_ACQUIRE)) return nullptr;
        uint8_t expected = state;
        if (state == NS_CANDIDATE && !eager) {
            __atomic_compare_exchange_n(&start->number_state, &expected, NS_SEEN, false, __ATOMIC_ACQ_REL,
                                        __ATOMIC_ACQUIRE);
            return nullptr;
        }
        if (__atomic_compare_exchange_n(&start->number_state, &expected, NS_BUSY, false, __ATOMIC_ACQ_REL,
                                        __ATOMIC_ACQUIRE))
            lower_number_function(app, start);
        state = __atomic_load_n(&start->number_state, __ATOMIC_ACQUIRE);
    }
    if (state != NS_LOWERED) return nullptr;
    NumberFunction* f = start->number_function;
    if (f->locals) {
        if (app->explicit_mode) return nullptr;
        uint32_t made = __atomic_load_n(&g_global_names_made, __ATOMIC_RELAXED);
        if (f->checked_names != made) {
            if (names_in(f, f->params, f->locals, app->globals)) return nullptr;
            f->checked_names = made;
        }
    }
    if (object && names_in(f, 0, f->params + f->locals, object)) return nullptr;
    return f;
}

enum class Outcome { Value, None, Full, Stopped };

// Runs f on the registers at base (its arguments in the first ones).
// Without kCalls, f calls nothing (a leaf): no frames are kept.
template <bool kCalls>
inline __attribute__((always_inline)) Outcome run(App* app, const Var* object, const NumberFunction* f,
                                                  RegisterStack* stack, double* result) {
    double* base = stack->registers;
    size_t max_depth = 0;   // found at the first call
    bool max_depth_found = false;
    const RegInstr* code = f->code;
    const RegInstr* pc = code;
    size_t depth = 0;
    double value = 0;
    bool none = true;
    for (;;) {
        const RegInstr& i = *pc++;
        switch (i.code) {
        case RegCode::Move: base[i.dst] = base[i.a]; continue;
        case RegCode::Load: base[i.dst] = i.k; continue;
        case RegCode::OpRR: base[i.dst] = apply(i.op, base[i.a], base[i.b]); continue;
        case RegCode::OpRK: base[i.dst] = apply(i.op, base[i.a], i.k); continue;
        case RegCode::OpKR: base[i.dst] = apply(i.op, i.k, base[i.b]); continue;
        case RegCode::Jump: pc = code + i.target; continue;
        case RegCode::JumpIfFalse:
            if (base[i.a] == 0) pc = code + i.target;
            continue;
        case RegCode::TestRR:
            if (apply(i.op, base[i.a], base[i.b]) == 0) pc = code + i.target;
            continue;
        case RegCode::TestRK:
            if (apply(i.op, base[i.a], i.k) == 0) pc = code + i.target;
            continue;
        case RegCode::Call: {
            if constexpr (!kCalls) return Outcome::Stopped;
            Node* start = i.call->target;
            const NumberFunction* g = start ? callee_form(app, start, object, true) : nullptr;
            if (!g || g->params != i.a) return Outcome::Stopped;
            double* callee_base = base + i.dst;
            if (depth >= max_depth) {
                if (max_depth_found) return Outcome::Full;
                max_depth = std::min<size_t>(kFrames, stack_room() / kNodeStackPerCall);
                max_depth_found = true;
                if (depth >= max_depth) return Outcome::Full;
            }
            if (callee_base + g->frame > stack->registers + kRegisters) return Outcome::Full;
            for (uint32_t l = g->params; l < uint32_t(g->params + g->locals); ++l) callee_base[l] = 0;
            stack->frames[depth++] = {pc, base, f, vm.proc_name};
            if (g->profiled) {
                app->call_depth++;
                vm.proc_name = start->text;
            }
            f = g;
            code = pc = g->code;
            base = callee_base;
            continue;
        }
        case RegCode::Marker:
            i.call->handler(i.call);
            continue;
        case RegCode::Return:
            value = base[i.a];
            none = false;
            break;
        case RegCode::ReturnK:
            value = i.k;
            none = false;
            break;
        case RegCode::ReturnNone:
            value = 0;
            none = true;
            break;
        }
        if (!kCalls || depth == 0) {
            *result = value;
            return none ? Outcome::None : Outcome::Value;
        }
        // The caller's register of the call is the callee's first.
        base[0] = value;
        const Frame& back = stack->frames[--depth];
        if (f->profiled) {
            app->call_depth--;
            vm.proc_name = back.proc_name;
        }
        pc = back.pc;
        base = back.base;
        f = back.f;
        code = f->code;
    }
}

// run, with the call depth and procedure name that profile points read set
// as an activation of start sets them, and put back whatever the run ends
// with.
inline __attribute__((always_inline)) Outcome run_profiled(App* app, Node* start, const Var* object,
                                                           const NumberFunction* f, RegisterStack* stack,
                                                           double* result) {
    uint32_t depth = app->call_depth;
    const char* name = vm.proc_name;
    if (f->profiled) {
        app->call_depth = depth + 1;
        vm.proc_name = start->text;
    }
    // A leaf without profile points changes no setting.
    if (f->leaf && !f->profiled) return run<false>(app, object, f, stack, result);
    Outcome outcome = run<true>(app, object, f, stack, result);
    // A run that stopped inside profiled callees leaves their settings.
    if (f->profiled || ((outcome == Outcome::Full || outcome == Outcome::Stopped) && g_profiled_lowered)) {
        app->call_depth = depth;
        vm.proc_name = name;
    }
    return outcome;
}

// The first call of a body with locals runs its nodes, so that its kept
// scope holds the local records (see number_function.h).
inline bool scope_still_to_make(NumberFunction* f) {
    if (!f->locals || f->scope_made) return false;
    f->scope_made = 1;
    return true;
}

// Runs f on the registers holding its arguments, its locals set to 0. A run
// that stopped is a miss; so many in a row refuse the procedure.
inline __attribute__((always_inline)) Outcome run_call(App* app, Node* start, const Var* object, NumberFunction* f,
                                                       RegisterStack* stack, double* result) {
    if (f->locals)
        for (uint32_t l = f->params; l < uint32_t(f->params + f->locals); ++l) stack->registers[l] = 0;
    Outcome outcome = run_profiled(app, start, object, f, stack, result);
    if (outcome == Outcome::Full || outcome == Outcome::Stopped) {
        if (++f->misses >= kMissesBeforeRefusing) __atomic_store_n(&start->number_state, NS_REFUSED, __ATOMIC_RELEASE);
    } else if (f->misses) {
        f->misses = 0;
    }
    return outcome;
}

// An argument the parameter takes as a bare number.
inline bool bare_number(const Cell* c) {
    return !(reinterpret_cast<uintptr_t>(c->data) | reinterpret_cast<uintptr_t>(c->slot) |
             reinterpret_cast<uintptr_t>(c->temp_blocks)) &&
           !(c->flags & (CF_BYREF | CF_LIST_ELEMENT | CF_MATRIX | CF_OBJECT_RESULT)) &&
           !(c->var && (c->var->flags & VF_OBJECT));
}

}  // namespace

bool run_number_call(App* app, Node* start, const Var* object, const double* args, int count, double* result) {
    if (t_declined || !start) return false;
    NumberFunction* f = callee_form(app, start, object, false);
    if (!f || f->params != count || scope_still_to_make(f)) return false;
    RegisterStack* stack = register_stack();
    for (int p = 0; p < count; ++p) stack->registers[p] = args[p];
    copy_error_to_lasterror();
    Outcome outcome = run_call(app, start, object, f, stack, result);
    return outcome != Outcome::Full && outcome != Outcome::Stopped;   // a run that returns no value gives 0
}

NumberCallsOff::NumberCallsOff() : saved(t_declined) { t_declined = true; }
NumberCallsOff::~NumberCallsOff() { t_declined = saved; }

NumberCall call_number_function(App* app, Node* start) {
    if (t_declined || (vm.no_alias | vm.assign_push)) return NumberCall::Declined;
    // A method's names are looked up among its object's members first, and
    // so are those of the procedures it calls.
    Var* object = vm.pending_object ? vm.pending_object : vm.object;
    NumberFunction* f = callee_form(app, start, object, false);
    if (!f || scope_still_to_make(f)) return NumberCall::Declined;
    uint32_t marks = app->save_mark_count;
    if (marks == 0 || marks > kMaxSaveMarks) return NumberCall::Declined;
    Cell* mark = app->save_marks[marks - 1];
    Cell* top = app->stack_top;
    if (top->depth != mark->depth + f->params) return NumberCall::Declined;
    RegisterStack* stack = register_stack();
    Cell* c = top;
    for (int p = f->params - 1; p >= 0; --p, c = c->down) {
        if (!bare_number(c)) return NumberCall::Declined;
        stack->registers[p] = c->number;
    }
    double result = 0;
    Outcome outcome = run_call(app, start, object, f, stack, &result);
    if (outcome == Outcome::Stopped) return NumberCall::Declined;
    if (outcome == Outcome::Full) return NumberCall::TooDeep;
    vm.pending_object = nullptr;
    app->stack_top = mark;
    if (outcome == Outcome::Value) push_number(result);
    return NumberCall::Ran;
}

}  // namespace zal
