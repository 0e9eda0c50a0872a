// Time as the runtime sees it: a wrapping millisecond tick and a
// high-resolution counter, both read from one replaceable source so that
// frame loops and timers can run on a virtual clock in tests.
#pragma once
#include <cstdint>

namespace zal {

class ClockSource {
public:
    virtual ~ClockSource() = default;
    virtual uint64_t now_ns() = 0;  // monotonic
    virtual void sleep_ms(uint32_t ms) = 0;
};

// Null restores the system clock. The source must outlive its use.
void set_clock_source(ClockSource* source);
ClockSource& clock_source();

uint32_t tick_ms();            // milliseconds, wrapping at 2^32
int64_t perf_counter();        // counts of perf_frequency() per second
int64_t perf_frequency();
void sleep_ms(uint32_t ms);

// Time moves only when told to, or by sleeping on it.
class VirtualClock : public ClockSource {
public:
    uint64_t now_ns() override { return now_ns_; }
    void sleep_ms(uint32_t ms) override { advance_ms(ms); }
    void advance_ms(uint64_t ms) { now_ns_ += ms * 1000000; }
    void advance_ns(uint64_t ns) { now_ns_ += ns; }
    void set_ns(uint64_t ns) { now_ns_ = ns; }

private:
    uint64_t now_ns_ = 0;
};

}  // namespace zal
