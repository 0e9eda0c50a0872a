// length, mid, pos, rpos, cpos, npos on 8-bit and wide text.
#include "lib/lib_handlers.h"
#include "lib_fixture.h"

namespace zal::libtest {
namespace {

// Each row names a handler, the arguments as a program would pass them, and the one value the call
// should produce.
struct Case {
    const char* label;
    Handler routine;
    std::vector<Arg> args;
    // The expected value is compared whole, so a wide result and an 8-bit result with the same
    // characters are different; "mid keeps the width" relies on this.
    Out expected;
};

class Search : public LibTest {};

TEST_F(Search, TableOfCases) {
    // All positions are 0-based. The empty substring differs by width: pos gives 3 (the length) on
    // 8-bit text but 0 on wide text, and npos with start 1 gives 3 versus 1. For mid, a count of
    // -1 runs to the end, any other negative count gives empty, and a negative start counts as 0.
    // mid converts text arguments, so "2" and "0x2" both become 2 and give "cd". The number 2.5 is
    // measured as its text "2.5", which is 3 long. cpos resumes after each match, so "aa" occurs
    // twice in "aaaaa".
    const std::vector<Case> cases = {
        {"length of text", bi_length, {str("hello")}, N(5)},
        {"length of wide text counts units", bi_length, {wstr("h\xe9llo")}, N(5)},
        {"length of a number's text form", bi_length, {num(2.5)}, N(3)},
        {"length of empty", bi_length, {str("")}, N(0)},

        {"mid to the end", bi_mid, {str("abcdef"), num(2), num(-1)}, T("cdef")},
        {"mid negative start counts as 0", bi_mid, {str("abc"), num(-5), num(2)}, T("ab")},
        {"mid other negative count", bi_mid, {str("abc"), num(1), num(-2)}, T("")},
        {"mid count cut at the end", bi_mid, {str("abc"), num(1), num(100)}, T("bc")},
        {"mid start beyond the end", bi_mid, {str("abc"), num(7), num(2)}, T("")},
        {"mid start at the end", bi_mid, {str("abc"), num(3), num(-1)}, T("")},
        {"mid huge start", bi_mid, {str("abc"), num(1e12), num(1)}, T("")},
        {"mid keeps the width", bi_mid, {wstr("abcdef"), num(1), num(3)}, W("bcd")},
        {"mid of a number", bi_mid, {num(12345), num(1), num(2)}, T("23")},
        {"mid counts as text", bi_mid, {str("abcdef"), str("2"), str("0x2")}, T("cd")},

        {"pos is 0-based", bi_pos, {str("b"), str("abc")}, N(1)},
        {"pos not found", bi_pos, {str("x"), str("abc")}, N(-1)},
        {"pos longer than text", bi_pos, {str("abcd"), str("abc")}, N(-1)},
        {"pos of empty on 8-bit", bi_pos, {str(""), str("abc")}, N(3)},
        {"pos of empty on wide", bi_pos, {str(""), wstr("abc")}, N(0)},
        {"pos in wide text, 8-bit sub", bi_pos, {str("\xe9t"), wstr("\xe9t\xe9")}, N(0)},
        {"pos of a wide sub in 8-bit text", bi_pos, {wstr("cd"), str("abcd")}, N(2)},
        {"pos of a number", bi_pos, {num(3), str("123")}, N(2)},
        {"pos in empty", bi_pos, {str("a"), str("")}, N(-1)},

        {"rpos finds the last", bi_rpos, {str("ab"), str("abcab")}, N(3)},
        {"rpos of empty", bi_rpos, {str(""), str("abc")}, N(-1)},
        {"rpos not found", bi_rpos, {str("x"), wstr("abc")}, N(-1)},
        {"rpos wide", bi_rpos, {str("b"), wstr("abcb")}, N(3)},

        {"cpos counts non-overlapping", bi_cpos, {str("aa"), str("aaaaa")}, N(2)},
        {"cpos none", bi_cpos, {str("x"), str("abc")}, N(0)},
        {"cpos of empty ends", bi_cpos, {str(""), str("abc")}, N(0)},
        {"cpos wide", bi_cpos, {str("a"), wstr("banana")}, N(3)},

        {"npos from start", bi_npos, {str("a"), str("banana"), num(2)}, N(3)},
        {"npos at start", bi_npos, {str("a"), str("banana"), num(3)}, N(3)},
        {"npos not after start", bi_npos, {str("b"), str("banana"), num(1)}, N(-1)},
        {"npos negative start", bi_npos, {str("b"), str("banana"), num(-4)}, N(0)},
        {"npos start beyond the end", bi_npos, {str("a"), str("banana"), num(50)}, N(-1)},
        {"npos of empty on 8-bit", bi_npos, {str(""), str("abc"), num(1)}, N(3)},
        {"npos of empty on wide", bi_npos, {str(""), wstr("abc"), num(1)}, N(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each row is called on its own, and its label is attached to any failure.
        EXPECT_EQ(call(c.routine, c.args), c.expected);
    }
}

}  // namespace
}  // namespace zal::libtest
