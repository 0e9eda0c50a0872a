// Source text to token list: token rules, positions and line ends.
#include <gtest/gtest.h>
#include "compiler_fixture.h"

namespace zal::test {
namespace {

struct TokenCase {
    const char* source;
    std::vector<std::string> tokens;
};

class TokenRules : public ::testing::TestWithParam<TokenCase> {};

TEST_P(TokenRules, ProduceTheTokens) {
    TestLoad t;
    // Each case must also produce no error, so the rules below are normal scanning and not error
    // recovery.
    EXPECT_EQ(t.parse(GetParam().source), GetParam().tokens) << GetParam().source;
    EXPECT_EQ(t.diag.errors, 0) << t.diag.error_text;
}

// Notes on the cases: != becomes <>. A one-character literal becomes its code, and a byte above
// 127 comes out negative ('\xe9' is 233 and gives -23); two characters become EVALSTRING("...").
// An unknown escape such as \q drops both characters. Block comments nest. ELSE IF on one line
// merges into ELSE __ELSEIF but stays separate across a line end. #0x41#66 mixes hexadecimal and
// decimal codes.
INSTANTIATE_TEST_SUITE_P(
    Preprocessor, TokenRules,
    ::testing::Values(
        TokenCase{"a != b", {"A", "<>", "B"}},
        TokenCase{"x$ += 1; y% -= 2", {"X$", "+=", "1", ";", "Y%", "-=", "2"}},
        TokenCase{"i$++ --j$ a*=b/=c", {"I$", "++", "--", "J$", "A", "*=", "B", "/=", "C"}},
        TokenCase{"a == b >= c >> d <= e << f <> g", {"A", "==", "B", ">=", "C", ">>", "D", "<=", "E", "<<", "F", "<>", "G"}},
        TokenCase{"a |= b ^= c || d", {"A", "|=", "B", "^=", "C", "||", "D"}},
        TokenCase{"@@p$ &= 3", {"@@", "P$", "&=", "3"}},
        TokenCase{"&name$ &proc & x", {"&NAME$", "&PROC", "&", "X"}},
        TokenCase{"::ns f(1,2);", {"::", "NS", "F", "(", "1", ",", "2", ")", ";"}},
        TokenCase{"0x1F 1.5e+3 2e-1 3", {"0x1F", "1.5e+3", "2e-1", "3"}},
        TokenCase{"count% name$x", {"COUNT%", "NAME$", "X"}},
        TokenCase{"a.b\\c#d_e", {"A.B\\C#D_E"}},
        TokenCase{"'A' '\xe9'", {"65", "-23"}},
        TokenCase{"'AB'", {"EVALSTRING", "(", "\"AB\"", ")"}},
        TokenCase{"\"a\\nb\\tc\\\"d\\\\e\\}f\\qg\"", {"\"a\r\nb\tc\"d\\e}fg\""}},
        TokenCase{"{a {b} \"c\"}", {"\"a {b} \"c\"\""}},
        TokenCase{"#13#10 #0x41#66", {"\"\r\n\"", "\"AB\""}},
        TokenCase{"a /* x /* y */ z */ b // c\nd", {"A", "B", "D"}},
        TokenCase{"ELSE IF (a)", {"ELSE", "__ELSEIF", "(", "A", ")"}},
        TokenCase{"ELSE\r\nIF (a)", {"ELSE", "IF", "(", "A", ")"}},
        TokenCase{"ELSE\nIF (a)", {"ELSE", "IF", "(", "A", ")"}},
        TokenCase{"proc main\r\n  end;", {"PROC", "MAIN", "END", ";"}}));

TEST(PreprocessorStrings, EscapeZeroKeepsTheByte) {
    TestLoad t;
    t.parse("\"a\\0b\"");
    ASSERT_EQ(t.load.tokens.count, 1u);
    // \0 stays as a real zero byte, so the token is five bytes long with its quotes. The expected
    // view is built with an explicit length because a C string would stop at the zero.
    EXPECT_EQ(t.load.tokens.first->view(), std::string_view("\"a\0b\"", 5));
}

// LF-only and CR LF sources count lines and columns the same way.
TEST(PreprocessorPositions, LfAndCrLfCountAlike) {
    // These lines cover a line comment, a block comment spanning a line end, a brace string
    // spanning a line end, and a two-character literal.
    const std::string lines[] = {"proc main", "  x$ = 1; // note", "/* a", " b */ y$ = {one", "two} z$ = 'AB'",
                                 "end;"};
    std::string crlf, lf;
    for (const std::string& l : lines) {
        crlf += l + "\r\n";
        lf += l + "\n";
    }
    TestLoad a, b;
    a.parse(crlf);
    b.parse(lf);
    std::vector<std::string> expected = {"PROC@1:1",       "MAIN@1:6", "X$@2:3",         "=@2:6",
                                         "1@2:8",          ";@2:9",    "Y$@4:7",         "=@4:10",
                                         "\"one\ntwo\"@4:12", "Z$@5:6",   "=@5:9",          "EVALSTRING@5:11",
                                         "(@5:11",         "\"AB\"@5:11", ")@5:11",         "END@6:1",
                                         ";@6:4"};
    EXPECT_EQ(b.positioned(), expected);
    EXPECT_EQ(a.texts()[8], "\"one\r\ntwo\"");   // the line end inside a brace string is text
    std::vector<std::string> crlf_positions = a.positioned(), lf_positions = b.positioned();
    // Token 8 is the brace string, whose text keeps CR LF in one copy and LF in the other. It is
    // removed so that only the positions are compared.
    crlf_positions.erase(crlf_positions.begin() + 8);
    lf_positions.erase(lf_positions.begin() + 8);
    EXPECT_EQ(crlf_positions, lf_positions);
}

TEST(PreprocessorPositions, LfEndsCommentsAndDefines) {
    TestLoad t;
    // A bare LF ends both the // comment and the define's value, so "y$ = 2" is still scanned.
    EXPECT_EQ(t.parse("#define A 1\nx$ = A // c\ny$ = 2"), (std::vector<std::string>{"X$", "=", "1", "Y$", "=", "2"}));
}

struct ScanErrorCase {
    const char* source;
    const char* message;
    std::vector<std::string> tokens;   // what was still produced
};

class ScanErrors : public ::testing::TestWithParam<ScanErrorCase> {};

TEST_P(ScanErrors, ReportAndStopWhereTheyShould) {
    TestLoad t;
    EXPECT_EQ(t.parse(GetParam().source, "t.zal"), GetParam().tokens);
    // Each source must count exactly one error, which also shows that scanning stops or recovers
    // without reporting twice.
    EXPECT_EQ(t.diag.errors, 1);
    EXPECT_EQ(t.diag.error_text, GetParam().message);
}

// What is still produced shows where scanning resumes. An invalid character or an unclosed " or {
// ends the text. An unclosed ' ends only its line, so d remains. A bad #link option drops only
// that directive. The quoted text runs from the opening character to where scanning gave up.
INSTANTIATE_TEST_SUITE_P(
    Preprocessor, ScanErrors,
    ::testing::Values(
        ScanErrorCase{"a\n b ? c", "error: (t.zal) [Invalid character '?' at '?' (2,4)]\n", {"A", "B"}},
        ScanErrorCase{"a \"bc", "error: (t.zal) [Missing closing \" at '\"bc' (1,3)]\n", {"A"}},
        ScanErrorCase{"a 'bc\nd", "error: (t.zal) [Missing closing ' at ''bc' (1,3)]\n", {"A", "D"}},
        ScanErrorCase{"a {b {c}\n d", "error: (t.zal) [Missing closing } at '{b {c}\n d' (1,3)]\n", {"A"}},
        ScanErrorCase{"#link fast\nx", "error: (t.zal) [Invalid link option at 'fast' (1,7)]\n", {"X"}}));

TEST(PreprocessorStrings, LineEndClosesAnOpenString) {
    TestLoad t;
    EXPECT_EQ(t.parse("a$ = \"abc\nb$"), (std::vector<std::string>{"A$", "=", "\"abc\"", "B$"}));
    EXPECT_EQ(t.load.tokens.last->line, 2);
}

TEST(PreprocessorErrors, ScanStopsAfterTooManyErrors) {
    TestLoad t;
    std::string text;
    for (int i = 0; i < 100; ++i) text += "#link x\n";
    t.parse(text);
    // 100 invalid directives are given, but the count stops at 64, so the scan gives up rather
    // than reporting every line.
    EXPECT_EQ(t.diag.errors, 64);
}

}  // namespace
}  // namespace zal::test
