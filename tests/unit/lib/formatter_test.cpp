// The formatter of sprintf and printf.
#include <gtest/gtest.h>

#include "lib/formatter.h"
#include "lib/lib_handlers.h"
#include "lib_fixture.h"

namespace zal::libtest {
namespace {

// n makes a numeric argument, and t a text argument with is_text set.
FormatArg n(double v) {
    FormatArg a;
    a.number = v;
    return a;
}
FormatArg t(const char* s) {
    FormatArg a;
    a.is_text = true;
    a.text = s;
    return a;
}

struct Case {
    const char* format;
    std::vector<FormatArg> args;
    const char* expected;
};

// %d cuts toward zero (42.9 gives 42, -7.9 gives -7). %u of -1 is 4294967295, so integers are
// 32-bit, and h and hh narrow further (65537 gives 1, 511 gives ff). A text is parsed for numeric
// conversions ("0x10" gives 16), and a number is printed as its text for %s. %p gives 8 hex
// digits, and %n prints nothing. A missing argument prints as empty, and a huge width or precision
// empties the whole result. A lone trailing "%" or "%5" is kept as written.
TEST(Formatter, TableOfCases) {
    const std::vector<Case> cases = {
        {"plain text", {}, "plain text"},
        {"%d|%i", {n(42.9), n(-7.9)}, "42|-7"},
        {"%5d|%-5d|%05d|%+d", {n(42), n(42), n(42), n(42)}, "   42|42   |00042|+42"},
        {"%x %X %o %u", {n(255), n(255), n(8), n(-1)}, "ff FF 10 4294967295"},
        {"%x", {n(4294967295.0)}, "ffffffff"},
        {"%#x", {n(255)}, "0xff"},
        {"%hd %hhx", {n(65537), n(511)}, "1 ff"},
        {"%ld %I64d %lld", {n(5), n(6), n(7)}, "5 6 7"},
        {"%c%c", {n(72), n(105)}, "Hi"},
        {"%c", {t("xyz")}, "x"},
        {"%f %.2f %e %g", {n(1.5), n(3.14159), n(12345.678), n(0.0001)}, "1.500000 3.14 1.234568e+04 0.0001"},
        {"%s and %s", {t("this"), t("that")}, "this and that"},
        {"[%5s][%-5s][%.2s]", {t("ab"), t("ab"), t("abc")}, "[   ab][ab   ][ab]"},
        {"%s", {n(2.5)}, "2.5"},
        {"%d", {t("0x10")}, "16"},
        {"%.1f", {t("2.25")}, "2.2"},
        {"100%% done", {n(1)}, "100% done"},
        {"%%d", {n(5)}, "%d"},
        {"%p", {n(0x1234)}, "00001234"},
        {"[%10p]", {n(1)}, "[  00000001]"},
        {"a%nb", {n(1)}, "ab"},
        {"%d %d", {n(1)}, "1 "},
        {"%*d", {n(3)}, "3"},
        {"%99999999d", {n(3)}, ""},
        {"%.99999999f", {n(3)}, ""},
        {"trailing %", {}, "trailing %"},
        {"%5", {n(1)}, "%5"},
        {"%c", {n(0)}, ""},
        {"%q%d", {n(9)}, "%q%d"},              // no conversion letter after the length letter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(format_text(c.format, c.args), c.expected);
    }
}

class FormatBuiltins : public LibTest {};

// printf takes its arguments after a save mark and answers the formatted text. sprintf answers
// nothing and stores its result into R$, which was wide and now holds 8-bit text.
TEST_F(FormatBuiltins, PrintfReturnsSprintfStores) {
    EXPECT_EQ(call(bi_printf, {str("%s=%d"), str("n"), num(3)}, true), T("n=3"));
    set_wide("R$", "old");
    EXPECT_EQ(call(bi_sprintf, {var("R$"), str("<%03d>"), num(5)}, true), Out{});
    EXPECT_EQ(value_of("R$"), T("<005>"));
    // A target named by text is created.
    call(bi_sprintf, {str("NEW$"), str("%s!"), wstr("w")}, true);
    EXPECT_EQ(value_of("NEW$"), T("w!"));
}

}  // namespace
}  // namespace zal::libtest
