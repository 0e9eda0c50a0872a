// Elementary functions: argument order, text arguments and the C library's
// answers outside the domain.
#include <cmath>
#include <numbers>

#include "lib/lib_handlers.h"
#include "lib_fixture.h"

namespace zal::libtest {
namespace {

using std::numbers::pi;

// One row of the table. name is streamed on failure because the rows are checked in a single loop.
struct Case {
    const char* name;
    Handler routine;
    std::vector<Arg> args;
    double expected;
};

class MathElementary : public LibTest {
protected:
    // Records a failure when the result is not a number, yet still returns the number field, so
    // the caller's own comparison also runs.
    double number(Handler h, const std::vector<Arg>& args) {
        Out out = call(h, args);
        EXPECT_EQ(out.kind, Out::Number);
        return out.number;
    }
};

TEST_F(MathElementary, KnownValues) {
    // Text arguments are converted before the call. pow takes the base then the exponent, and
    // atan2 takes y then x. So atan2(1, -1) lies in the second quadrant at 3π/4, and atan2(-1, 0)
    // is -π/2 below the axis. tanh(100) equals 1 to well within the tolerance.
    const Case cases[] = {
        {"abs", bi_abs, {num(-2.5)}, 2.5},
        {"abs of text", bi_abs, {str("-7")}, 7},
        {"chgsign", bi_chgsign, {num(3)}, -3},
        {"chgsign negative", bi_chgsign, {num(-0.5)}, 0.5},
        {"sqrt", bi_sqrt, {num(2)}, std::sqrt(2.0)},
        {"sqrt of text", bi_sqrt, {str("16")}, 4},
        {"exp", bi_exp, {num(1)}, std::numbers::e},
        {"log", bi_log, {num(std::numbers::e)}, 1},
        {"log10", bi_log10, {num(1000)}, 3},
        {"pow x then y", bi_pow, {num(2), num(10)}, 1024},
        {"pow fraction", bi_pow, {num(9), num(0.5)}, 3},
        {"hypot", bi_hypot, {num(3), num(4)}, 5},
        {"sin", bi_sin, {num(pi / 2)}, 1},
        {"cos", bi_cos, {num(pi)}, -1},
        {"tan", bi_tan, {num(pi / 4)}, 1},
        {"asin", bi_asin, {num(1)}, pi / 2},
        {"acos", bi_acos, {num(-1)}, pi},
        {"atan", bi_atan, {num(1)}, pi / 4},
        {"atan2 y then x", bi_atan2, {num(1), num(-1)}, 3 * pi / 4},
        {"atan2 below the axis", bi_atan2, {num(-1), num(0)}, -pi / 2},
        {"sinh", bi_sinh, {num(1)}, (std::numbers::e - 1 / std::numbers::e) / 2},
        {"cosh", bi_cosh, {num(0)}, 1},
        {"tanh", bi_tanh, {num(100)}, 1},
        {"floor", bi_floor, {num(-2.5)}, -3},
        {"floor whole", bi_floor, {num(4)}, 4},
        {"ceil", bi_ceil, {num(-2.5)}, -2},
        {"ceil up", bi_ceil, {num(2.1)}, 3},
    };
    // The 1e-12 tolerance absorbs library rounding and inexact inputs such as pi / 2.
    for (const Case& c : cases) EXPECT_NEAR(number(c.routine, c.args), c.expected, 1e-12) << c.name;
}

TEST_F(MathElementary, OutsideTheDomainGivesTheLibraryAnswer) {
    // Domain errors pass straight through from the C library: NaN for sqrt(-1), asin(2) and
    // log(-1); -HUGE_VAL for log(0); HUGE_VAL for exp overflow and for pow(0, -1).
    EXPECT_TRUE(std::isnan(number(bi_sqrt, {num(-1)})));
    EXPECT_TRUE(std::isnan(number(bi_asin, {num(2)})));
    EXPECT_TRUE(std::isnan(number(bi_log, {num(-1)})));
    EXPECT_EQ(number(bi_log, {num(0)}), -HUGE_VAL);
    EXPECT_EQ(number(bi_exp, {num(1000)}), HUGE_VAL);
    EXPECT_EQ(number(bi_pow, {num(0), num(-1)}), HUGE_VAL);
    // isnan is used because NaN never compares equal, even to itself.
    EXPECT_TRUE(std::isnan(number(bi_floor, {num(NAN)})));
}

TEST_F(MathElementary, NonNumericTextCountsAsZero) {
    // Text that is not a number converts to 0, so cos("abc") is cos(0), which is 1, and abs("") is
    // 0.
    EXPECT_EQ(number(bi_cos, {str("abc")}), 1);
    EXPECT_EQ(number(bi_abs, {str("")}), 0);
}

}  // namespace
}  // namespace zal::libtest
