// str, wstr and fstr.
#include "lib/group_separators.h"
#include "lib/lib_handlers.h"
#include "lib_fixture.h"

namespace zal::libtest {
namespace {

struct Case {
    const char* label;
    Handler routine;
    std::vector<Arg> args;
    Out expected;
};

class ValueText : public LibTest {};

TEST_F(ValueText, TableOfCases) {
    // str and wstr convert text to their own width. Numbers print as 2.5, -3 and 0.1, with no
    // trailing zeros. fstr groups the digits of a number's or a text's form, so 1234567.5 becomes
    // "1,234,567.5".
    const std::vector<Case> cases = {
        {"str of 2.50", bi_str, {num(2.50)}, T("2.5")},
        {"str of -3", bi_str, {num(-3)}, T("-3")},
        {"str of 0.1", bi_str, {num(0.1)}, T("0.1")},
        {"str of text", bi_str, {str("abc")}, T("abc")},
        {"str of wide text converts", bi_str, {wstr("\xe9")}, T("\xe9")},
        {"wstr of a number", bi_wstr, {num(12)}, W("12")},
        {"wstr of 8-bit text", bi_wstr, {str("\x80")}, W("\x80")},
        {"wstr of wide text", bi_wstr, {wstr("w")}, W("w")},
        {"fstr of a number", bi_fstr, {num(1234567.5)}, T("1,234,567.5")},
        {"fstr of text", bi_fstr, {str("12345")}, T("12,345")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(call(c.routine, c.args), c.expected);
    }
}

TEST(GroupSeparators, TableOfCases) {
    // Commas go every three digits to the left of the decimal point only, and a leading minus sign
    // is not counted as a digit. So "-123" is unchanged, "-1234" becomes "-1,234", and "" and "."
    // pass through as they are.
    const std::pair<const char*, const char*> cases[] = {
        {"100", "100"},
        {"1000", "1,000"},
        {"1234567.5", "1,234,567.5"},
        {"1234.56789", "1,234.56789"},
        {"-123", "-123"},
        {"-1234", "-1,234"},
        {"-.5", "-.5"},
        {"", ""},
        {".", "."},
    };
    // On failure the input is printed so the failing row can be identified.
    for (auto [in, out] : cases) EXPECT_EQ(with_group_separators(in), out) << in;
}

}  // namespace
}  // namespace zal::libtest
