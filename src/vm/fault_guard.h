// Processor faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL) raised while a node
// handler runs end that handler call and return to the run loop that
// called it; faults outside any run loop end the process with a report.
#pragma once
#include <csetjmp>
#include <cstdint>

namespace zal {

struct GuardFrame {
    sigjmp_buf env;
    GuardFrame* outer;
};

// Innermost run loop of this thread, or null.
extern thread_local GuardFrame* t_guard;

struct FaultRecord {
    uint32_t code;        // exception code of the language (0xC0000005 ...)
    uintptr_t address;    // faulting address
};
extern thread_local FaultRecord t_last_fault;

// Installs the signal handlers once per process and an alternate signal
// stack for the calling thread (call again on every new thread).
void install_fault_guard();

}  // namespace zal
