// Signal layer: processor faults inside guarded run loops become processor
// exceptions of the language.
#include <csignal>
#include <initializer_list>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include "vm/fault_guard.h"
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace zal {

constinit thread_local GuardFrame* t_guard = nullptr;
constinit thread_local FaultRecord t_last_fault = {0, 0};

static uint32_t exception_code(int sig, int code) {
    switch (sig) {
    case SIGSEGV: return 0xC0000005u;
    case SIGBUS: return code == BUS_ADRALN ? 0x80000002u : 0xC0000005u;
    case SIGILL: return code == ILL_PRVOPC ? 0xC0000096u : 0xC000001Du;
    case SIGFPE:
        if (code == FPE_INTDIV) return 0xC0000094u;
        if (code == FPE_INTOVF) return 0xC0000095u;
        return 0xC00002B4u;   // floating point: reported by the generic name
    default: return 0;
    }
}

static void on_fault(int sig, siginfo_t* info, void*) {
    GuardFrame* frame = t_guard;
    if (!frame) {
        static const char text[] = "zal: fatal processor fault in the runtime\n";
        ssize_t ignored = write(2, text, sizeof text - 1);
        (void)ignored;
        signal(sig, SIG_DFL);
        raise(sig);
        _exit(128 + sig);
    }
    t_last_fault.code = exception_code(sig, info->si_code);
    t_last_fault.address = reinterpret_cast<uintptr_t>(info->si_addr);
#if defined(__SANITIZE_ADDRESS__)
    __asan_handle_no_return();
#endif
    __builtin_longjmp(frame->env, 1);
}

static thread_local bool t_alt_stack_ready = false;

void install_fault_guard() {
    static bool handlers_installed = false;
    if (!t_alt_stack_ready) {
        // A thread that already has an alternate stack (a sanitizer gives
        // each thread one) keeps it: replacing it would leave its owner
        // freeing memory it did not allocate.
        stack_t current;
        if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE) &&
            current.ss_size >= 32 * 1024)
            t_alt_stack_ready = true;
    }
    if (!t_alt_stack_ready) {
        stack_t ss;
        std::memset(&ss, 0, sizeof ss);
        size_t size = 64 * 1024;
        ss.ss_sp = std::malloc(size);
        ss.ss_size = size;
        if (ss.ss_sp && sigaltstack(&ss, nullptr) == 0) t_alt_stack_ready = true;
    }
    if (handlers_installed) return;
    handlers_installed = true;
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_sigaction = on_fault;
    // NODEFER: the handler leaves by a long jump without restoring a mask.
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) sigaction(sig, &sa, nullptr);
}

}  // namespace zal
