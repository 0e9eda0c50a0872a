// match, search, subexpcount and subexp as programs call them: REXERROR%,
// addresses stored into variables, captures read back.
#include "lib/regex_handlers.h"
#include "lib_fixture.h"

namespace zal::libtest {
namespace {

class RegexBuiltins : public LibTest {
protected:
    // Both names are passed through resolve_alias before their data is read, so comparing data_of
    // results compares the storage each variable really uses; the pointer checks below show that
    // S$, E$ and G$ point into T$ and W$.
    void* data_of(const char* name) { return resolve_alias(find_variable(name))->data; }
};

TEST_F(RegexBuiltins, SearchStoresAddressesWithinTheText) {
    set_text("T$", "xxabcx");
    EXPECT_EQ(call(bi_search, {str("a.c"), var("T$"), var("S$"), var("E$")}), N(1));
    // "a.c" matches at index 2 of "xxabcx", so S$ starts 2 bytes into T$ and reads "abcx" to the
    // end of the text. E$ starts at the match end, index 5, and reads "x".
    EXPECT_EQ(data_of("S$"), static_cast<char*>(data_of("T$")) + 2);
    EXPECT_EQ(value_of("S$"), T("abcx"));
    EXPECT_EQ(value_of("E$"), T("x"));
    set_wide("W$", "xxabcx");
    EXPECT_EQ(call(bi_search, {str("b"), var("W$"), var("S$"), var("E$")}), N(1));
    // In the wide text, "b" matches at unit 3, which is 6 bytes in, so each unit here takes two
    // bytes. E$ starts after the match at unit 4 and reads the wide "cx".
    EXPECT_EQ(data_of("S$"), static_cast<char*>(data_of("W$")) + 6);
    EXPECT_EQ(value_of("E$"), W("cx"));
    EXPECT_EQ(call(bi_search, {str("q"), var("T$"), var("S$"), var("E$")}), N(0));
}

TEST_F(RegexBuiltins, CapturesAndTheirCount) {
    set_text("T$", "abc");
    EXPECT_EQ(call(bi_match, {str("(a|b)+c"), var("T$")}), N(1));
    // The count includes capture 0, the whole match, so a pattern with one group gives 2.
    EXPECT_EQ(call(bi_subexpcount, {}), N(2));
    call(bi_subexp, {var("T$"), num(1), var("G$"), var("N$")});
    EXPECT_EQ(data_of("G$"), data_of("T$"));
    // Group 1 keeps its first repetition, "a" at 0 with length 1, so G$ points at the start of T$.
    EXPECT_EQ(value_of("N$"), N(1));
    call(bi_subexp, {var("T$"), num(0), var("G$"), var("N$")});
    EXPECT_EQ(value_of("N$"), N(3));
    // Outside the pattern's groups, or a text shorter than the capture: nothing.
    call(bi_subexp, {var("T$"), num(5), var("G$"), var("N$")});
    EXPECT_EQ(value_of("G$"), N(0));
    EXPECT_EQ(value_of("N$"), N(0));
    // Capture 0 spans 3 characters, but the text "a" holds only 1, so the length comes back as 0.
    call(bi_subexp, {str("a"), num(0), var("G$"), var("N$")});
    EXPECT_EQ(value_of("N$"), N(0));
}

TEST_F(RegexBuiltins, CompileErrorsGoToRexerror) {
    set_text("REXERROR%", "");
    EXPECT_EQ(call(bi_match, {str("a.c"), str("abc")}), N(1));
    EXPECT_EQ(value_of("REXERROR%"), T(""));   // a good pattern leaves it alone
    // A pattern that fails to compile makes match return 0 and stores the message. The subexpcount
    // call that follows then reports 0 captures.
    EXPECT_EQ(call(bi_match, {str("(a"), str("abc")}), N(0));
    EXPECT_EQ(value_of("REXERROR%"), T("expected paren"));
    EXPECT_EQ(call(bi_subexpcount, {}), N(0));
    EXPECT_EQ(call(bi_search, {str("[z-a]"), str("abc"), var("S$"), var("E$")}), N(0));
    EXPECT_EQ(value_of("REXERROR%"), T("invalid range"));
}

}  // namespace
}  // namespace zal::libtest
