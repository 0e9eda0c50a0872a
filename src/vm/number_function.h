// Number functions: procedures whose whole body computes on its by-value
// parameters as bare numbers run as register code instead of nodes.
//
// A procedure qualifies when its body holds only parameter bindings, pushes
// of constants and of variables, the arithmetic and comparison operators,
// assignments and increments of variables, IF / ELSE / WHILE / UNTIL, RETURN
// of at most one value and calls of procedures with as many arguments as
// they have parameters. Its variables are its parameters and, in a body
// without calls, locals: the first call of such a body runs its nodes (so
// its kept scope holds the local records, as it would have), and later
// calls run the register code only when no local's name is a global's and
// explicit mode is off. Inside a method, where the object's members are
// found first, no name of it may be a member's. Such a body reads and writes nothing
// but its own records, so a run of it has no effect but its result. A call
// whose arguments are all bare numbers runs the register code; when the code
// meets anything it does not handle (a callee that does not qualify, a
// register stack that is full) it stops, and the call runs its nodes from
// the start as if the register code had never run. A program cannot tell the two
// apart: the node chain stays the program image (listings, the debugger,
// runtime errors). Option D puts a debugger marker into every body, so none
// qualifies; the profile points of option P run from the register code with
// the call depth and procedure name a node run would have.
//
// The optimizer marks each procedure it built as a candidate; its second
// call lowers it (a procedure called once pays nothing), later calls use
// the lowered form.
#pragma once
#include <cstdint>
#include "vm/machine.h"
#include "vm/number_steps.h"

namespace zal {

enum NumberState : uint8_t {
    NS_NONE = 0,        // not a candidate (not optimized)
    NS_CANDIDATE = 1,   // lowered on its second call from the nodes
    NS_LOWERED = 2,     // number_function holds the register code
    NS_REFUSED = 3,     // does not qualify
    NS_BUSY = 4,        // another thread lowers it now
    NS_SEEN = 5,        // a candidate called once: lowered on its next call
};

enum class RegCode : uint8_t {
    Move,        // r[dst] = r[a]
    Load,        // r[dst] = k
    OpRR,        // r[dst] = r[a] op r[b]
    OpRK,        // r[dst] = r[a] op k
    OpKR,        // r[dst] = k op r[b]
    Jump,        // to target
    JumpIfFalse, // r[a] == 0: to target
    TestRR,      // !(r[a] op r[b]): to target
    TestRK,      // !(r[a] op k): to target
    Call,        // the procedure node's CALL calls, arguments from r[dst]; result into r[dst]
    Return,      // r[a]
    ReturnK,     // k
    ReturnNone,  // no value (the caller's result is 0)
    Marker,      // the node's own routine: a profile point (its file and line in the node)
};

struct RegInstr {
    RegCode code;
    number_steps::Op op;
    uint16_t dst;
    uint16_t a;
    uint16_t b;
    uint32_t target;     // instruction index
    double k;
    Node* call;          // Call: the CALL node (its target is read at each call)
};

struct NumberFunction {
    uint16_t params;
    uint16_t locals;
    uint16_t frame;          // registers of one activation: parameters, locals, then the operand stack
    uint32_t misses;         // calls in a row that fell back to the nodes
    uint32_t* name_hashes;   // of the parameters, then of the locals
    uint32_t checked_names;  // g_global_names_made when no local's name was a global's
    uint8_t scope_made;      // a call ran the nodes, so the procedure's scope holds its locals
    uint8_t profiled;        // has profile points: a call sets the call depth and procedure name they read
    uint8_t leaf;            // calls nothing
    uint32_t count;
    RegInstr code[1];
};

// The routine of the profile points the optimizer gave their file and
// line (their node takes no arguments), or null.
Handler profile_point_routine();

// Up once a procedure with profile points has been lowered.
extern bool g_profiled_lowered;

// Lowers the procedure at start (state NS_CANDIDATE): NS_LOWERED with its
// form, or NS_REFUSED.
void lower_number_function(App* app, Node* start);

enum class NumberCall {
    Ran,        // the result is pushed and the arguments are gone
    Declined,   // the call must run its nodes; nothing changed
    TooDeep,    // as Declined, and the calls below it should run their nodes too
};

// Runs the call of start (its arguments above the caller's save mark) as
// register code.
NumberCall call_number_function(App* app, Node* start);

// A call of start with these arguments inside a number statement (no
// arguments on the stack), for a method the object's head: true with its
// result (0 when it returns none), false when the call must run its nodes.
bool run_number_call(App* app, Node* start, const Var* object, const double* args, int count, double* result);

// While one lives, calls of this thread run their nodes: a call that was
// too deep for the register stack makes one while its nodes run, so that
// a deep recursion is not started again as register code at every level.
struct NumberCallsOff {
    NumberCallsOff();
    ~NumberCallsOff();
    bool saved;
};

}  // namespace zal
