/*
 * The system clock source reads CLOCK_MONOTONIC and sleeps with nanosleep. A process-wide atomic
 * pointer selects the active source, and every free function reads through it. Installing a
 * VirtualClock therefore moves tick_ms, perf_counter and sleep_ms together.
 */
#include "platform/clock.h"

#include <time.h>

#include <atomic>
#include <cerrno>

namespace zal {

namespace {

class SystemClock : public ClockSource {
public:
    uint64_t now_ns() override {
        timespec ts;
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return uint64_t(ts.tv_sec) * 1000000000 + uint64_t(ts.tv_nsec);
    }
    void sleep_ms(uint32_t ms) override {
        timespec left{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000};
        // nanosleep writes the remaining time back into `left`, so after a signal interrupts it,
        // the loop sleeps only for what is left.
        while (nanosleep(&left, &left) != 0 && errno == EINTR) {
        }
    }
};

SystemClock g_system_clock;
std::atomic<ClockSource*> g_source{&g_system_clock};

}  // namespace

void set_clock_source(ClockSource* source) { g_source.store(source ? source : &g_system_clock); }

ClockSource& clock_source() { return *g_source.load(std::memory_order_relaxed); }

// The cast truncates. For example, 5000000000 ns becomes 5000, and the tick wraps after 2^32 ms.
uint32_t tick_ms() { return static_cast<uint32_t>(clock_source().now_ns() / 1000000); }

int64_t perf_counter() { return static_cast<int64_t>(clock_source().now_ns()); }

// perf_counter returns nanoseconds, so the frequency is fixed at one billion per second.
int64_t perf_frequency() { return 1000000000; }

void sleep_ms(uint32_t ms) { clock_source().sleep_ms(ms); }

}  // namespace zal
