// The in-place editors: the variable is changed in the width of the text
// it holds, named by reference or by its name; positions are clamped.
#include "lib/lib_handlers.h"
#include "lib_fixture.h"

namespace zal::libtest {
namespace {

// One row of the table: the editor, whether S$ starts wide, its starting text, the arguments, and
// the value S$ must hold afterwards.
struct Case {
    const char* label;
    Handler routine;
    bool wide;             // S$ holds wide text
    std::string before;
    std::vector<Arg> args; // var("S$") stands for the variable
    // A W result means S$ must end up wide, a T result that it ends up 8-bit.
    Out after;
};

class Edit : public LibTest {};

TEST_F(Edit, TableOfCases) {
    // Positions start at 0, so deleting 2 at 1 from "abcdef" removes "bc". A negative position
    // counts as 0, and a count running past the end stops there. A position past the end or a
    // negative count changes nothing. Insert appends at 99 and prepends at -1, and a number is
    // inserted as its text. Replace resumes after the inserted text, so "aba" becomes "aabaa", and
    // an empty old text does nothing. Change at 9 on "abc" appends. Strip removes every character
    // found in its set.
    const std::vector<Case> cases = {
        {"delete", bi_delete, false, "abcdef", {var("S$"), num(1), num(2)}, T("adef")},
        {"delete negative pos", bi_delete, false, "abcdef", {var("S$"), num(-3), num(2)}, T("cdef")},
        {"delete past the end", bi_delete, false, "abcdef", {var("S$"), num(4), num(100)}, T("abcd")},
        {"delete pos beyond the end", bi_delete, false, "abc", {var("S$"), num(9), num(2)}, T("abc")},
        {"delete negative count", bi_delete, false, "abc", {var("S$"), num(1), num(-2)}, T("abc")},
        {"delete wide", bi_delete, true, "\xe9t\xe9", {var("S$"), num(0), num(1)}, W("t\xe9")},

        {"insert", bi_insert, false, "abc", {str("XY"), var("S$"), num(1)}, T("aXYbc")},
        {"insert at the end", bi_insert, false, "abc", {str("!"), var("S$"), num(99)}, T("abc!")},
        {"insert negative pos", bi_insert, false, "abc", {str("!"), var("S$"), num(-1)}, T("!abc")},
        {"insert a number", bi_insert, false, "ab", {num(2.5), var("S$"), num(1)}, T("a2.5b")},
        {"insert into wide", bi_insert, true, "ab", {str("\xe9"), var("S$"), num(1)}, W("a\xe9" "b")},

        {"replace: inserted text is not searched", bi_replace, false, "aba", {var("S$"), str("a"), str("aa")},
         T("aabaa")},
        {"replace to nothing", bi_replace, false, "banana", {var("S$"), str("an"), str("")}, T("ba")},
        {"replace empty old changes nothing", bi_replace, false, "abc", {var("S$"), str(""), str("x")}, T("abc")},
        {"replace in wide", bi_replace, true, "a-b-c", {var("S$"), str("-"), wstr("\xe9")}, W("a\xe9" "b\xe9" "c")},

        {"change", bi_change, false, "abcdef", {var("S$"), num(1), num(3), str("XY")}, T("aXYef")},
        {"change past the end", bi_change, false, "abc", {var("S$"), num(2), num(50), str("Z")}, T("abZ")},
        {"change beyond the end appends", bi_change, false, "abc", {var("S$"), num(9), num(1), str("Z")},
         T("abcZ")},

        {"strip", bi_strip, false, "a-b c-d", {var("S$"), str("- ")}, T("abcd")},
        {"strip nothing", bi_strip, false, "abc", {var("S$"), str("")}, T("abc")},
        {"strip wide", bi_strip, true, "a\xe9" "b", {var("S$"), str("\xe9")}, W("ab")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Only S$'s starting width decides the result's width; the replace-in-wide case passes a
        // wide replacement, and the result is wide because S$ was.
        if (c.wide) set_wide("S$", c.before);
        else set_text("S$", c.before);
        // Every editor answers the number 0, whatever it changed.
        EXPECT_EQ(call(c.routine, c.args), N(0));
        EXPECT_EQ(value_of("S$"), c.after);
    }
}

// 1234 is edited as the text "1234", and the result stays the text "234", not a number.
TEST_F(Edit, ANumberIsEditedAsItsText) {
    set_number("S$", 1234);
    call(bi_delete, {var("S$"), num(0), num(1)});
    EXPECT_EQ(value_of("S$"), T("234"));
}

// The lowercase name "s$" still finds S$, so a name given as text is matched without regard to
// case.
TEST_F(Edit, AVariableNamedByText) {
    set_text("S$", "abc");
    call(bi_delete, {str("s$"), num(0), num(1)});
    EXPECT_EQ(value_of("S$"), T("bc"));
}

// A name with no variable behind it is not created, and a number given as the target does nothing.
TEST_F(Edit, ANameWithoutVariableDoesNothing) {
    EXPECT_EQ(call(bi_replace, {str("MISSING$"), str("a"), str("b")}), N(0));
    EXPECT_EQ(find_variable("MISSING$"), nullptr);
    EXPECT_EQ(call(bi_strip, {num(5), str("a")}), N(0));
}

// The result keeps S$'s width: a wide S$ stays wide after an 8-bit insertion, while an 8-bit S$
// stays 8-bit and the wide insertion is narrowed into it.
TEST_F(Edit, WideResultKeepsTheWideFlag) {
    set_wide("S$", "abc");
    call(bi_insert, {str("x"), var("S$"), num(0)});
    EXPECT_TRUE(variable("S$")->flags & VF_WIDE);
    set_text("S$", "abc");
    call(bi_insert, {wstr("x"), var("S$"), num(0)});
    EXPECT_FALSE(variable("S$")->flags & VF_WIDE);
    EXPECT_EQ(value_of("S$"), T("xabc"));
}

}  // namespace
}  // namespace zal::libtest
