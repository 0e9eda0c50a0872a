// upper, lower, capitalize, swapcase, reverse, dup, and the trim and pad
// built-ins.
#include "lib/lib_handlers.h"
#include "lib_fixture.h"

namespace zal::libtest {
namespace {

// One row of the table: the handler, its arguments in order, and the value it must return.
struct Case {
    const char* label;
    Handler routine;
    std::vector<Arg> args;
    Out expected;
};

// The shared library fixture under a suite name of its own.
class CaseAndPad : public LibTest {};

TEST_F(CaseAndPad, TableOfCases) {
    // In 8-bit text, case changes touch only a to z, and numbers are turned into text first. trim
    // removes only the space character and returns 8-bit text for wide input. Padding adds n
    // copies of the pad's first character. A numeric pad is a character code, so 46 gives "." and
    // 47.9999999999999 becomes 48, "0". An n of 0 or below, an empty pad and code 0 add nothing,
    // and an n too large for memory gives empty text.
    const std::vector<Case> cases = {
        {"upper", bi_upper, {str("abc-Xyz1")}, T("ABC-XYZ1")},
        {"upper leaves 8-bit letters above 127", bi_upper, {str("\xe9t\xe9")}, T("\xe9T\xe9")},
        {"upper of wide knows accented letters", bi_upper, {wstr("\xe9t\xe9\xff")}, W("\xc9T\xc9\x9f")},
        {"lower", bi_lower, {str("ABC-xYz")}, T("abc-xyz")},
        {"lower of wide", bi_lower, {wstr("\xc9T\x8a")}, W("\xe9t\x9a")},
        {"upper of a number", bi_upper, {num(1.5)}, T("1.5")},
        {"capitalize", bi_capitalize, {str("hELLO wORLD")}, T("Hello world")},
        {"capitalize leaves a non-letter first", bi_capitalize, {str("1ABC")}, T("1abc")},
        {"capitalize empty", bi_capitalize, {str("")}, T("")},
        {"capitalize wide", bi_capitalize, {wstr("hI")}, W("Hi")},
        {"swapcase", bi_swapcase, {str("aBc1\xe9")}, T("AbC1\xe9")},
        {"swapcase wide only swaps a-z", bi_swapcase, {wstr("aB\xe9")}, W("Ab\xe9")},
        {"reverse", bi_reverse, {str("abc")}, T("cba")},
        {"reverse wide", bi_reverse, {wstr("ab\xe9")}, W("\xe9" "ba")},
        {"dup", bi_dup, {str("same")}, T("same")},
        {"dup wide", bi_dup, {wstr("same")}, W("same")},
        {"dup of a number", bi_dup, {num(-3)}, T("-3")},

        {"rtrim", bi_rtrim, {str("  a b  ")}, T("  a b")},
        {"ltrim", bi_ltrim, {str("  a b  ")}, T("a b  ")},
        {"trim", bi_trim, {str("  a b  ")}, T("a b")},
        {"trim of spaces only", bi_trim, {str("    ")}, T("")},
        {"ltrim of spaces only", bi_ltrim, {str("   ")}, T("")},
        {"rtrim of spaces only", bi_rtrim, {str("   ")}, T("")},
        {"trim only counts the space", bi_trim, {str("\ta\t")}, T("\ta\t")},
        {"trim of a number", bi_trim, {num(7)}, T("7")},
        {"trim of wide gives 8-bit", bi_trim, {wstr(" x ")}, T("x")},

        {"lpad adds n characters", bi_lpad, {num(7), str("0"), num(2)}, T("007")},
        {"rpad", bi_rpad, {str("ab"), str("*-"), num(3)}, T("ab***")},
        {"pad with a code", bi_rpad, {str("a"), num(46), num(2)}, T("a..")},
        {"pad code moved away from zero", bi_lpad, {str("a"), num(47.9999999999999), num(1)}, T("0a")},
        {"pad n of 0", bi_lpad, {str("a"), str("x"), num(0)}, T("a")},
        {"pad negative n", bi_rpad, {str("a"), str("x"), num(-5)}, T("a")},
        {"pad with an empty pad adds nothing", bi_lpad, {str("a"), str(""), num(3)}, T("a")},
        {"pad with code 0 adds nothing", bi_rpad, {str("a"), num(0), num(3)}, T("a")},
        {"pad larger than memory gives empty", bi_lpad, {str("a"), str("x"), num(2147483647)}, T("")},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE adds the row's label to any failure inside the loop body.
        SCOPED_TRACE(c.label);
        EXPECT_EQ(call(c.routine, c.args), c.expected);
    }
}

}  // namespace
}  // namespace zal::libtest
