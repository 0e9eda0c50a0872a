// A small test-and-test-and-set lock. The runtime is single-threaded nearly
// always, so the lock is almost never contended; it must stay cheap. While
// the process has only one thread there is nobody to exclude and the
// atomic exchange is skipped: no thread can start inside a locked section,
// and unlocking stays a plain store either way.
#pragma once
#include <atomic>

#include <sched.h>
#include <sys/single_threaded.h>

namespace zal {

inline void cpu_relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

class SpinLock {
public:
    void lock() {
        if (__libc_single_threaded) return;
        while (locked_.exchange(true, std::memory_order_acquire)) {
            for (int spins = 0; locked_.load(std::memory_order_relaxed); ++spins) {
                if (spins < 64) cpu_relax();
                else sched_yield();
            }
        }
    }
    void unlock() { locked_.store(false, std::memory_order_release); }

private:
    std::atomic<bool> locked_{false};
};

class SpinGuard {
public:
    explicit SpinGuard(SpinLock& lock) : lock_(lock) { lock_.lock(); }
    ~SpinGuard() { lock_.unlock(); }
    SpinGuard(const SpinGuard&) = delete;
    SpinGuard& operator=(const SpinGuard&) = delete;

private:
    SpinLock& lock_;
};

}  // namespace zal
