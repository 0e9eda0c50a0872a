// Every structure error of the node builder, with its text and position.
#include "codegen_fixture.h"

namespace zal::test {
namespace {

struct ErrorCase {
    const char* source;
    const char* message;
    int line;
};

class StructureErrors : public ::testing::TestWithParam<ErrorCase> {};

// Three checks run in order: the message appears anywhere; it is directly followed by " at '" and
// the token text; and the first " (" after that begins with the expected line and a comma.
TEST_P(StructureErrors, AreReportedAtTheirToken) {
    Build b;
    b.compile(GetParam().source);
    std::string wanted = GetParam().message;
    // This first check fails on a missing or misspelt message; the ASSERT below then separates a
    // missing position from a missing message.
    EXPECT_NE(b.diag.error_text.find(wanted), std::string::npos) << b.diag.error_text;
    std::string positioned = wanted + " at '";
    size_t found = b.diag.error_text.find(positioned);
    ASSERT_NE(found, std::string::npos) << b.diag.error_text;
    // The search starts after " at '", so a bracket inside the message text itself cannot be taken
    // for the position.
    size_t open = b.diag.error_text.find(" (", found + positioned.size());
    EXPECT_EQ(b.diag.error_text.compare(open, 3 + std::to_string(GetParam().line).size(),
                                        " (" + std::to_string(GetParam().line) + ","), 0)
        << b.diag.error_text;
}

INSTANTIATE_TEST_SUITE_P(
    Codegen, StructureErrors,
    ::testing::Values(
        ErrorCase{"x$ = 1;\nBREAK;", "BREAK statement found outside a loop", 2},
        ErrorCase{"x$ = 1;\n\nCONTINUE;", "CONTINUE statement found outside a loop", 3},
        ErrorCase{"PROC p\nWHILE (1) END;\nEND;\nPROC MAIN\nBREAK;\nEND;", "BREAK statement found outside a loop", 5},
        ErrorCase{"IF (1)\nx$ = 1;", "An IF statement has not been closed with an END statement", 1},
        ErrorCase{"REPEAT\nx$ = 1;", "A REPEAT, FOREACH or a FOR statement has not been closed with an UNTIL statement!", 1},
        ErrorCase{"TRY\nx$ = 1;", "A REPEAT, FOREACH or a FOR statement has not been closed with an UNTIL statement!", 1},
        ErrorCase{"x$ = 1;\nWHILE (1)\nx$ = 1;", "A WHILE statement has not been closed with an END statement!", 2},
        ErrorCase{"PROC MAIN\nx$ = 1;", "An END statement is missing", 1},
        ErrorCase{"x$ = 1;\nEND;", "END statement not linked with any statement", 2},
        ErrorCase{"FORWARD PROC later;\nPROC MAIN\nlater();\nEND;", "Cannot resolve [LATER(0,0)] address", 3}));

// Tokens that the processing pass would not pair (a stored token list may
// hold them): each keyword reports its error and leaves the other blocks alone.
TEST(StructureErrors, StrayKeywordsDoNotPairWithOtherBlocks) {
    // Each case pairs a raw token sequence with the one message it must produce.
    struct Stray {
        std::vector<std::string> tokens;
        const char* message;
    };
    const Stray cases[] = {
        {{"TRY", "1", "UNTIL", "EXCEPT", "END"}, "UNTIL found without a REPEAT statement"},
        {{"REPEAT", "EXCEPT", "1", "UNTIL"}, "EXCEPT found without a TRY statement"},
        {{"__STARTWHILE", "1", "WHILE", "ELSE", "END"}, "ELSE statement found without an IF statement 'WHILE'"},
    };
    for (const Stray& c : cases) {
        Build b;
        for (const std::string& t : c.tokens) add_token(*b.load.heap, b.load.tokens, t, "t.zal", 1, 1);
        b.app = app_create("T", "\\", 0);
        BuildOptions options;
        options.diag = &b.diag;
        // Optimisation is off, so only the structure pass under test runs over the raw tokens.
        options.optimize = false;
        b.result = build_program("t.zal", b.app, b.load.tokens, b.tables, options);
        EXPECT_NE(b.diag.error_text.find(c.message), std::string::npos) << b.diag.error_text;
        // Exactly one error: the stray keyword must not also leave the TRY, REPEAT or WHILE block
        // reported as unclosed.
        EXPECT_EQ(b.diag.errors, 1) << b.diag.error_text;
    }
}

// A procedure's definition token carries role and flag bytes: messages
// show the procedure's name instead.
TEST(StructureErrors, NameTheProcedureNotItsToken) {
    // The column is 6 because the name follows "PROC " or "FUNC ". The name is shown upper-cased
    // ('F' for f). An ELSE is reported at its own token (2,1), and the message names the enclosing
    // procedure.
    const std::pair<const char*, const char*> cases[] = {
        {"PROC MAIN\nx$ = 1;", "[An END statement is missing at 'MAIN' (1,6)]"},
        {"FUNC f(a$)\nIF (1) END;", "[An END statement is missing at 'F' (1,6)]"},
        {"PROC MAIN\nELSE\nEND;", "[ELSE statement found without an IF statement 'MAIN' at 'ELSE' (2,1)]"},
    };
    for (const auto& [source, message] : cases) {
        Build b;
        b.compile(source);
        EXPECT_NE(b.diag.error_text.find(message), std::string::npos) << b.diag.error_text;
    }
}

// When only a procedure named helper is defined, there is no entry. Top-level statements make the
// application's first node the entry. When both WINMAIN and MAIN are defined, MAIN is chosen and
// entry_is_winmain stays false.
TEST(StructureErrors, ProceduresWithoutEntryLeaveNoEntry) {
    Build b;
    b.compile("PROC helper x$ = 1; END;");
    EXPECT_EQ(b.result.entry, nullptr);
    Build outside;
    outside.compile("x$ = 1;");
    EXPECT_EQ(outside.result.entry, outside.app->first_node);
    Build both;
    both.compile("FUNC WINMAIN RETURN 0; END; PROC MAIN END;");
    ASSERT_NE(both.result.entry, nullptr);
    EXPECT_FALSE(both.result.entry_is_winmain);
    EXPECT_STREQ(both.result.entry->text, "MAIN");
}

}  // namespace
}  // namespace zal::test
