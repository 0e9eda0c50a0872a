// Processor faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL) raised while a node
// handler runs end that handler call and return to the run loop that
// called it; faults outside any run loop end the process with a report.
#pragma once
#include <cstdint>

namespace zal {

// The jump buffer of GCC's built-in setjmp (frame, resume label, stack):
// far cheaper than sigsetjmp, and the signal mask needs no restoring
// because the handlers are installed with SA_NODEFER.
struct GuardFrame {
    void* env[5];
    GuardFrame* outer;
};

#define ZAL_GUARD_SET(frame) __builtin_setjmp((frame).env)

// Innermost run loop of this thread, or null.
extern constinit thread_local GuardFrame* t_guard;

struct FaultRecord {
    uint32_t code;        // exception code of the language (0xC0000005 ...)
    uintptr_t address;    // faulting address
};
extern constinit thread_local FaultRecord t_last_fault;

// Installs the signal handlers once per process and an alternate signal
// stack for the calling thread (call again on every new thread).
void install_fault_guard();

}  // namespace zal
