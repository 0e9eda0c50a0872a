// Running number functions (see number_function.h): one loop over register
// code, calls between number functions on a register stack of the thread.
#include <memory>
#include "vm/number_function.h"
#include "vm/param_stack.h"

namespace zal {

using namespace number_steps;

namespace {

constexpr size_t kRegisters = 1 << 18;   // 2 MB of doubles per thread
constexpr size_t kFrames = 1 << 16;

struct Frame {
    const RegInstr* pc;
    double* base;
    const NumberFunction* f;
};

struct RegisterStack {
    double registers[kRegisters];
    Frame frames[kFrames];
};

thread_local std::unique_ptr<RegisterStack> t_stack;
// Up while a call that filled the register stack runs its nodes: the calls
// below it run their nodes too, so a deep recursion is not started again
// at every level.
thread_local bool t_declined = false;

// A call runs its nodes after this many calls in a row that had to.
constexpr uint32_t kMissesBeforeRefusing = 16;

inline bool compare(Op op, double a, double b) {
    switch (op) {
    case Op::Eq: return a == b;
    case Op::Ne: return a != b;
    case Op::Lt: return a < b;
    case Op::Gt: return a > b;
    case Op::Le: return a <= b;
    case Op::Ge: return a >= b;
    default: return apply(op, a, b) != 0;
    }
}

// The form of the procedure a CALL node calls, lowered on its first call.
const NumberFunction* callee_form(App* app, Node* start) {
    uint8_t state = __atomic_load_n(&start->number_state, __ATOMIC_ACQUIRE);
    if (state == NS_CANDIDATE) {
        uint8_t expected = NS_CANDIDATE;
        if (__atomic_compare_exchange_n(&start->number_state, &expected, NS_BUSY, false, __ATOMIC_ACQ_REL,
                                        __ATOMIC_ACQUIRE))
            lower_number_function(app, start);
        state = __atomic_load_n(&start->number_state, __ATOMIC_ACQUIRE);
    }
    return state == NS_LOWERED ? start->number_function : nullptr;
}

enum class Outcome { Value, None, Full, Stopped };

// Runs f on the registers at base (its arguments in the first ones).
Outcome run(App* app, const NumberFunction* f, double* base, double* limit, Frame* frames, double* result) {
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
            if (!compare(i.op, base[i.a], base[i.b])) pc = code + i.target;
            continue;
        case RegCode::TestRK:
            if (!compare(i.op, base[i.a], i.k)) pc = code + i.target;
            continue;
        case RegCode::Call: {
            Node* start = i.call->target;
            const NumberFunction* g = start ? callee_form(app, start) : nullptr;
            if (!g || g->params != i.a) return Outcome::Stopped;
            double* callee_base = base + i.dst;
            if (callee_base + g->frame > limit || depth == kFrames) return Outcome::Full;
            frames[depth++] = {pc, base, f};
            f = g;
            code = pc = g->code;
            base = callee_base;
            continue;
        }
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
        if (depth == 0) {
            *result = value;
            return none ? Outcome::None : Outcome::Value;
        }
        // The caller's register of the call is the callee's first.
        base[0] = value;
        const Frame& back = frames[--depth];
        pc = back.pc;
        base = back.base;
        f = back.f;
        code = f->code;
    }
}

// An argument the parameter takes as a bare number.
inline bool bare_number(const Cell* c) {
    return !(reinterpret_cast<uintptr_t>(c->data) | reinterpret_cast<uintptr_t>(c->slot) |
             reinterpret_cast<uintptr_t>(c->temp_blocks)) &&
           !(c->flags & (CF_BYREF | CF_LIST_ELEMENT | CF_MATRIX | CF_OBJECT_RESULT)) &&
           !(c->var && (c->var->flags & VF_OBJECT));
}

}  // namespace

NumberCallsOff::NumberCallsOff() : saved(t_declined) { t_declined = true; }
NumberCallsOff::~NumberCallsOff() { t_declined = saved; }

NumberCall call_number_function(App* app, Node* start) {
    // Inside a method, names are looked up among the object's members first.
    if (t_declined || vm.object || (vm.no_alias | vm.assign_push)) return NumberCall::Declined;
    const NumberFunction* f = callee_form(app, start);
    if (!f) return NumberCall::Declined;
    uint32_t marks = app->save_mark_count;
    if (marks == 0 || marks > kMaxSaveMarks) return NumberCall::Declined;
    Cell* mark = app->save_marks[marks - 1];
    Cell* top = app->stack_top;
    if (top->depth != mark->depth + f->params) return NumberCall::Declined;
    if (__builtin_expect(!t_stack, 0)) t_stack.reset(new RegisterStack);
    double* registers = t_stack->registers;
    Cell* c = top;
    for (int p = f->params - 1; p >= 0; --p, c = c->down) {
        if (!bare_number(c)) return NumberCall::Declined;
        registers[p] = c->number;
    }
    double result = 0;
    Outcome outcome = run(app, f, registers, registers + kRegisters, t_stack->frames, &result);
    auto* own = const_cast<NumberFunction*>(f);
    if (outcome == Outcome::Full || outcome == Outcome::Stopped) {
        if (++own->misses >= kMissesBeforeRefusing) __atomic_store_n(&start->number_state, NS_REFUSED, __ATOMIC_RELEASE);
        return outcome == Outcome::Stopped ? NumberCall::Declined : NumberCall::TooDeep;
    }
    if (own->misses) own->misses = 0;
    app->stack_top = mark;
    if (outcome == Outcome::Value) push_number(result);
    return NumberCall::Ran;
}

}  // namespace zal
