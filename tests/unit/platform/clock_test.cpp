#include <gtest/gtest.h>

#include "platform/clock.h"

namespace zal {
namespace {

TEST(Clock, VirtualSourceDrivesTickAndCounter) {
    VirtualClock clock;
    set_clock_source(&clock);
    clock.set_ns(uint64_t(0xFFFFFFFF) * 1000000);  // one millisecond before the tick wraps
    EXPECT_EQ(tick_ms(), 0xFFFFFFFFu);
    int64_t before = perf_counter();
    sleep_ms(2);  // sleeping on a virtual clock moves it
    EXPECT_EQ(tick_ms(), 1u);
    EXPECT_EQ(perf_counter() - before, 2 * perf_frequency() / 1000);
    uint32_t start = tick_ms();
    clock.advance_ms(5);
    EXPECT_EQ(tick_ms() - start, 5u);
    set_clock_source(nullptr);
}

TEST(Clock, SystemSourceMovesForward) {
    uint32_t start = tick_ms();
    int64_t counter = perf_counter();
    sleep_ms(15);
    EXPECT_GE(tick_ms() - start, 14u);  // whole milliseconds truncate
    EXPECT_GE(perf_counter() - counter, 15 * perf_frequency() / 1000);
}

}  // namespace
}  // namespace zal
