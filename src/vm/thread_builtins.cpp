// createthread and delay.
#include <ctime>
#include <limits.h>
#include <mutex>
#include <pthread.h>
#include <vector>
#include "platform/numtext.h"
#include "vm/call_support.h"
#include "vm/fault_guard.h"
#include "vm/thread_builtins.h"
#include "vm/vm_hooks.h"

namespace zal {

namespace {

// Carries the procedure, its one numeric argument and the calling application to the new thread.
// bi_createthread allocates it with new; thread_main deletes it, or bi_createthread does so itself
// when pthread_create fails.
struct ThreadContext {
    Node* procedure;
    double parameter;
    App* app;
};

std::mutex g_thread_table_lock;
std::vector<pthread_t> g_threads;   // handle = index + 1

void* thread_main(void* arg) {
    auto* ctx = static_cast<ThreadContext*>(arg);
    // Stays 1 when the procedure or application is missing; otherwise it is the number the
    // procedure leaves on the stack.
    uintptr_t exit_code = 1;
    if (ctx->procedure && ctx->app) {
        install_fault_guard();
        App* saved = vm.app;
        vm.app = ctx->app;
        push_number(ctx->parameter);
        run_procedure(ctx->app, ctx->procedure, nullptr);
        // vm.app is set again before the pop so the result is taken with the thread's application
        // in place, whatever the run left there.
        vm.app = ctx->app;
        exit_code = to_uint32(cell_number(pop_cell()));
        vm.app = saved;
    }
    delete ctx;
    return reinterpret_cast<void*>(exit_code);
}

uint32_t tick_ms() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Milliseconds are cut to 32 bits and wrap; delay subtracts in unsigned arithmetic, so start
    // 4294967290 and now 5 still give 11.
    return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}

}  // namespace

void bi_createthread(Node*) {
    // Arguments are popped in reverse, so the stack size was pushed first and these two last.
    pop_cell();                                    // fifth argument: no effect
    pop_cell();                                    // creation flags
    double parameter = cell_number(pop_cell());
    double procedure = cell_number(pop_cell());
    double stack_size = cell_number(pop_cell());
    auto* ctx = new ThreadContext{checked_procedure(procedure, nullptr), parameter, vm.app};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    // Sizes below PTHREAD_STACK_MIN or above 1 GiB keep the default stack size.
    if (stack_size >= PTHREAD_STACK_MIN && stack_size <= 1024.0 * 1024 * 1024)
        pthread_attr_setstacksize(&attr, static_cast<size_t>(stack_size));
    pthread_t thread;
    int rc = pthread_create(&thread, &attr, thread_main, ctx);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        delete ctx;
        push_number(0);
        return;
    }
    std::lock_guard<std::mutex> lock(g_thread_table_lock);
    g_threads.push_back(thread);
    // The handle is the table size after the push, so the first thread gets 1 and 0 is left to
    // mean failure.
    push_number(static_cast<double>(g_threads.size()));
}

void bi_delay(Node*) {
    uint32_t ms = to_uint32(cell_number(pop_cell()));
    uint32_t start = tick_ms();
    // Waits until more than ms milliseconds have passed, processing messages about every half
    // millisecond; with ms 0 the loop still runs at least once.
    while (static_cast<uint32_t>(tick_ms() - start) <= ms) {
        if (g_vm_hooks.process_messages) g_vm_hooks.process_messages();
        timespec pause{0, 500000};
        nanosleep(&pause, nullptr);
    }
}

}  // namespace zal
