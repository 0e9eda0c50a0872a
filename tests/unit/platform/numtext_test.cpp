/*
 * Tests the numeric conversions. text_to_number is checked together with its numeric-text rule and
 * its hexadecimal, integer and octal fallbacks, as the table's notes trace. number_to_text prints
 * six decimals with trailing zeros removed, and neither direction follows the process locale. The
 * double-to-integer conversions and the shifts are defined for NaN, infinities, out-of-range
 * values and any shift count. Each table row runs under SCOPED_TRACE, so a failure names its row.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

#include "platform/numtext.h"

namespace zal {
namespace {

// A row holds the text, whether is_numeric_text accepts it, and the value text_to_number returns
// for it.
struct TextCase {
    const char* text;
    bool numeric;
    double value;
};

// Each row notes the branch of the conversion that produces the value.
const TextCase kTextCases[] = {
    {"1.5", true, 1.5},                  // decimal
    {"2", true, 2},
    {"-12", true, -12},
    {"1e+3", true, 1000},                // exponent needs its sign
    {"2.5E-1", true, 0.25},
    {"1e3", false, 0},                   // 'e' without a sign
    {"12abc", false, 0},
    {"", false, 0},
    {" 1", false, 0},
    {"1-2", false, 0},                   // '-' only first
    {"0x1A", true, 26},                  // decimal gives 0, integer gives 0: hexadecimal
    {"0X1f", true, 31},
    {"0xFFFFFFFF", true, 4294967295.0},
    {"0x1.8", true, 1},                  // hexadecimal stops at '.'
    {"0x1e+5", false, 0},                // in hex mode 'e' is a digit, '+' is not allowed
    {"0xg", false, 0},
    {"0x", true, 0},                     // too short for hexadecimal: octal
    {"-0x10", true, 0},                  // no hex mode: 'x' is merely allowed
    {"12x5", true, 12},
    {"010", true, 10},                   // decimal wins; octal only after two zero readings
    {"0", true, 0},
    {"-0", true, 0},
    {".", true, 0},
    {"-", true, 0},
    {"1.2.3", true, 1.2},
    {"1e+", true, 1},
    {"1e-400", true, 0},                 // below the smallest double: 0, not the mantissa
    {"-5e-999", true, 0},
    {"1e+999", true, std::numeric_limits<double>::infinity()},
    {"0x7FFFFFFFFFFFFFFF", true, 9223372036854775807.0},
    {"0xFFFFFFFFFFFFFFFFF", true, 9223372036854775807.0},  // saturates as a signed reading
    {"18446744073709551615", true, 18446744073709551615.0},
};

TEST(TextToNumber, FollowsTheNumericTextRuleAndFallbacks) {
    for (const TextCase& c : kTextCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(is_numeric_text(c.text), c.numeric);
        // The flag is seeded with the expected answer, so this only shows that the call does not
        // flip it.
        bool not_a_number = !c.numeric;
        double value = text_to_number(c.text, &not_a_number);
        EXPECT_EQ(not_a_number, !c.numeric);
        // The value is compared even for non-numeric text, where every row expects 0.
        EXPECT_EQ(value, c.value);
    }
}

// A null text counts as numeric and converts to 0, and it clears a flag that started out true.
TEST(TextToNumber, NullIsNumericZero) {
    bool not_a_number = true;
    EXPECT_TRUE(is_numeric_text(nullptr));
    EXPECT_EQ(text_to_number(nullptr, &not_a_number), 0);
    EXPECT_FALSE(not_a_number);
}

struct NumberCase {
    double value;
    const char* text;
};

// Tiny magnitudes such as 1e-7 round to 0 and drop their sign, as -0.0 does. Infinities keep their
// sign, but NaN prints as nan either way.
const NumberCase kNumberCases[] = {
    {1.5, "1.5"},
    {2, "2"},
    {0, "0"},
    {-0.0, "0"},
    {1e-7, "0"},
    {-1e-7, "0"},
    {-2.5, "-2.5"},
    {0.1, "0.1"},
    {1234567.125, "1234567.125"},
    {0x1p-20, "0.000001"},  // rounded to six decimals: 0.00000095...
    {100, "100"},
    {1e15, "1000000000000000"},
    {std::numeric_limits<double>::infinity(), "inf"},
    {-std::numeric_limits<double>::infinity(), "-inf"},
    {std::numeric_limits<double>::quiet_NaN(), "nan"},
    {-std::numeric_limits<double>::quiet_NaN(), "nan"},
};

TEST(NumberToText, SixDecimalsWithoutTrailingZeros) {
    for (const NumberCase& c : kNumberCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(number_to_text(c.value), c.text);
    }
}

TEST(NumberToText, HugeValuesFitTheBuffer) {
    // No exponent form is used, so -DBL_MAX prints in full: a sign plus 309 digits makes 310
    // characters, and 1e300 makes 301.
    char buf[352];
    int length = number_to_text(-1.7976931348623157e308, buf);
    EXPECT_EQ(length, 310);
    EXPECT_EQ(std::string(buf).substr(0, 8), "-1797693");
    EXPECT_EQ(number_to_text(1e300).size(), 301u);
}

TEST(Conversions, IgnoreTheProcessLocale) {
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // The name is copied because the pointer setlocale returns may be overwritten by the next
    // setlocale call.
    std::string saved = previous ? previous : "C";
    // German or French locales use a decimal comma, so passing here shows that both directions
    // keep using '.'.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma installed";
    EXPECT_EQ(number_to_text(1.5), "1.5");
    EXPECT_EQ(text_to_number("2.25"), 2.25);
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(IntegerConversions, TruncateSaturateAndDefineNaN) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // to_int32 and to_int64 saturate at their limits. to_uint32 saturates above UINT32_MAX and
    // gives 0 for -inf and -1e19. A negative value in int64 range wraps modulo 2^32: -1.9
    // truncates to -1 and gives 0xFFFFFFFF, and -2147483649 gives 0x7FFFFFFF.
    struct Case {
        double v;
        int32_t i32;
        uint32_t u32;
        int64_t i64;
    } cases[] = {
        {1.9, 1, 1, 1},
        {-1.9, -1, 0xFFFFFFFFu, -1},
        {nan, 0, 0, 0},
        {inf, INT32_MAX, UINT32_MAX, INT64_MAX},
        {-inf, INT32_MIN, 0, INT64_MIN},
        {2147483648.0, INT32_MAX, 2147483648u, 2147483648LL},
        {-2147483648.9, INT32_MIN, 0x80000000u, -2147483648LL},
        {-2147483649.0, INT32_MIN, 0x7FFFFFFFu, -2147483649LL},
        {4294967296.0, INT32_MAX, UINT32_MAX, 4294967296LL},
        {1e19, INT32_MAX, UINT32_MAX, INT64_MAX},
        {-1e19, INT32_MIN, 0, INT64_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(to_int32(c.v), c.i32);
        EXPECT_EQ(to_uint32(c.v), c.u32);
        EXPECT_EQ(to_int64(c.v), c.i64);
    }
    // to_uint64 wraps -1 to UINT64_MAX, saturates 2e19 (above 2^64 - 1) to UINT64_MAX, and maps
    // NaN to 0.
    EXPECT_EQ(to_uint64(-1.0), UINT64_MAX);
    EXPECT_EQ(to_uint64(2e19), UINT64_MAX);
    EXPECT_EQ(to_uint64(nan), 0u);
}

// Counts of 64 and above, and negative counts, give 0 for both logical shifts. The arithmetic
// shift fills with the sign: -1 for a negative value, and 0 for 5 at count 64.
TEST(Shifts, DefinedForEveryCount) {
    struct Case {
        int64_t count;
        uint64_t left, right;
        int64_t arith;
    } cases[] = {
        {0, 0x8000000000000001ull, 0x8000000000000001ull, INT64_MIN + 1},
        {1, 2, 0x4000000000000000ull, (INT64_MIN + 1) >> 1},
        {63, 0x8000000000000000ull, 1, -1},
        {64, 0, 0, -1},
        {1000, 0, 0, -1},
        {-1, 0, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        // Count 0 shifts the full two-bit pattern to show nothing is lost; other counts shift 1,
        // so the result is a single bit or 0.
        EXPECT_EQ(shift_left(c.count == 0 ? 0x8000000000000001ull : 1, c.count), c.left);
        EXPECT_EQ(shift_right_logical(0x8000000000000001ull, c.count), c.right);
        EXPECT_EQ(shift_right_arith(INT64_MIN + 1, c.count), c.arith);
    }
    EXPECT_EQ(shift_right_arith(5, 64), 0);
}

}  // namespace
}  // namespace zal
