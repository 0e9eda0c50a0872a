// Rounding, truncation, int and wrap.
#include <cmath>

#include "lib/lib_handlers.h"
#include "lib_fixture.h"

namespace zal::libtest {
namespace {

struct Case {
    std::vector<Arg> args;
    double expected;
};

class MathRounding : public LibTest {
protected:
    // An argument holds either a number or a text, so both fields of the first argument are
    // printed. Each case needs at least one argument.
    void check(const char* name, Handler h, const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            Out out = call(h, c.args);
            EXPECT_EQ(out, N(c.expected)) << name << " of " << c.args[0].number << c.args[0].text;
        }
    }
};

TEST_F(MathRounding, RoundHalvesGoUp) {
    // Halves go toward positive infinity: 2.5 gives 3 and -2.5 gives -2, while -2.7 gives -3 and
    // -0.4 gives 0.
    check("round", bi_round,
          {{{num(2.5)}, 3}, {{num(-2.5)}, -2}, {{num(-2.7)}, -3}, {{num(2.4999999999)}, 2},
           {{num(-0.4)}, 0}, {{num(7)}, 7}, {{str("1.5")}, 2}});
}

TEST_F(MathRounding, RoundOfNaNAndHugeValuesStaysInTheSigned64BitRange) {
    // NaN rounds to 0, and huge values clamp to the int64 limits. 1e15 + 0.5 is exact in a double,
    // so the half still rounds up to 1e15 + 1.
    EXPECT_EQ(call(bi_round, {num(NAN)}), N(0));
    EXPECT_EQ(call(bi_round, {num(1e300)}), N(9223372036854775807.0));
    EXPECT_EQ(call(bi_round, {num(-HUGE_VAL)}), N(-9223372036854775808.0));
    EXPECT_EQ(call(bi_round, {num(1e15 + 0.5)}), N(1e15 + 1));
}

TEST_F(MathRounding, RoundexToDigits) {
    // The second argument is a count of decimal digits. A negative count rounds to tens, so 1234
    // gives 1230 and 1235 gives 1240. Halves still go up, so -1.25 gives -1.2. The digit count may
    // be text, as "3" shows.
    check("roundex", bi_roundex,
          {{{num(3.14159), num(2)}, 3.14}, {{num(1234), num(-1)}, 1230}, {{num(1235), num(-1)}, 1240},
           {{num(-1.25), num(1)}, -1.2}, {{num(2.5), num(0)}, 3}, {{num(1.005), str("3")}, 1.005}});
}

TEST_F(MathRounding, TruncGoesTowardZeroAndAbsorbsRepresentationError) {
    // Values go toward zero, except those within representation error of a whole number.
    // 2.9999999999999996, the double just below 3, gives 3. 5e20, beyond int64, is returned
    // unchanged.
    check("trunc", bi_trunc,
          {{{num(-1.9)}, -1}, {{num(1.9)}, 1}, {{num(2.9999999999999996)}, 3},
           {{num(-2.9999999999999996)}, -3}, {{num(0)}, 0}, {{num(5e20)}, 5e20}});
    // NaN stays NaN rather than becoming 0 as in round.
    EXPECT_TRUE(std::isnan(call(bi_trunc, {num(NAN)}).number));
}

TEST_F(MathRounding, TruncexRoundsDown) {
    // Values go toward negative infinity, not toward zero: -1.25 to one digit gives -1.3, and 1299
    // at -2 digits gives 1200.
    check("truncex", bi_truncex,
          {{{num(-1.25), num(1)}, -1.3}, {{num(3.14159), num(2)}, 3.14}, {{num(1299), num(-2)}, 1200}});
}

TEST_F(MathRounding, IntKeepsTheFractionAndConvertsText) {
    // The fraction is kept, so 2.7 stays 2.7. Text is converted, including hex "0x1F" = 31, and
    // "x" gives 0.
    check("int", bi_int, {{{num(2.7)}, 2.7}, {{str("0x1F")}, 31}, {{str("-4.5")}, -4.5}, {{str("x")}, 0}});
}

TEST_F(MathRounding, WrapClampsOrFolds) {
    // Arguments are value, low, high and mode. Mode 0 clamps, so 15 gives 10 and -3 gives 0. Mode
    // 1 reflects at the bounds, so 15 gives 10 - 5 = 5 and -3 gives 3. Mode -1 wraps modulo the
    // width, so 12 in 5..10 gives 5 + (7 mod 5) = 7. Values already in range are returned
    // unchanged.
    const std::vector<Case> cases = {
        {{num(15), num(0), num(10), num(0)}, 10},
        {{num(-3), num(0), num(10), num(0)}, 0},
        {{num(4), num(0), num(10), num(0)}, 4},
        {{num(15), num(0), num(10), num(1)}, 5},
        {{num(-3), num(0), num(10), num(1)}, 3},
        {{num(4), num(0), num(10), num(2)}, 4},
        {{num(12), num(5), num(10), num(-1)}, 7},
        {{str("15"), str("0"), str("10"), str("1")}, 5},
    };
    check("wrap", bi_wrap, cases);
}

}  // namespace
}  // namespace zal::libtest
