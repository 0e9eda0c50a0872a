// tick reads the millisecond count of the clock source.
#include "lib/lib_handlers.h"
#include "lib_fixture.h"
#include "platform/clock.h"

namespace zal::libtest {
namespace {

using MathTick = LibTest;

TEST_F(MathTick, TickCountsMilliseconds) {
    VirtualClock virtual_clock;
    virtual_clock.set_ns(5'000'000'000ULL);
    set_clock_source(&virtual_clock);
    double start = call(bi_tick, {}).number;
    virtual_clock.advance_ms(250);
    double later = call(bi_tick, {}).number;
    set_clock_source(nullptr);
    EXPECT_EQ(later - start, 250);
    EXPECT_GE(start, 0);
}

}  // namespace
}  // namespace zal::libtest
