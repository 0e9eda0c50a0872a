// Source programs built into nodes and run, with the optimizer off and on:
// both forms must leave the same variables and a balanced stack.
#include "vm/builtin_standin.h"
#include "codegen_fixture.h"
#include "host/predefined_vars.h"

namespace zal::test {
namespace {

// expected pairs an upper-case variable name with the number it must hold after the run, as read
// through Build::number.
struct RunCase {
    const char* name;
    const char* source;
    std::vector<std::pair<const char*, double>> expected;
};

class ProgramRuns : public ::testing::TestWithParam<RunCase> {};

TEST_P(ProgramRuns, LeaveTheVariables) {
    // The same source is built and run twice, plain and then optimized, each time in a fresh
    // Build, and both runs must give the same values.
    for (bool optimize : {false, true}) {
        Build b;
        b.compile(GetParam().source, optimize);
        ASSERT_EQ(b.diag.errors, 0) << b.diag.error_text;
        b.run();
        for (const auto& [name, value] : GetParam().expected)
            EXPECT_EQ(b.number(name), value) << name << (optimize ? " (optimized)\n" : "\n") << b.joined_listing();
        // A depth of 0 after the run shows the program left no values on the stack.
        EXPECT_EQ(b.stack_depth(), 0u) << b.joined_listing();
    }
}

// Worked values: in Case, i$ 1 adds 1, 2 and 3 add 10 each, and 4 and 5 fall to DEFAULT for 100
// each, so 1 + 20 + 200 = 221. In ContinueAndBreak, 3 is skipped and the loop stops at 6, so 1 + 2
// + 4 + 5 = 12. In CallsWrittenByDefines, X$ = 1 + two(4) = 9, and one$ takes only pair(5)'s first
// result. In TryCatchesAndContinues, H$ expects -12345, the value number() gives for a variable
// never made, since the EXCEPT part never runs.
INSTANTIATE_TEST_SUITE_P(
    Codegen, ProgramRuns,
    ::testing::Values(
        RunCase{"Loops",
                "s$ = 0; FOR (i$, 1, 10) s$ += i$; END; w$ = 0; WHILE (w$ < 5) w$++; END;"
                "r$ = 0; REPEAT r$ = r$ + 2; UNTIL (r$ >= 7);",
                {{"S$", 55}, {"W$", 5}, {"R$", 8}}},
        RunCase{"IfChain",
                "FOR (i$, 1, 4) IF (i$ == 1) a$ = 1; ELSE IF (i$ == 2) b$ = 2; ELSE IF (i$ == 3) c$ = 3; ELSE d$ = 4; END; END;",
                {{"A$", 1}, {"B$", 2}, {"C$", 3}, {"D$", 4}}},
        RunCase{"Case",
                "t$ = 0; FOR (i$, 1, 5) CASE (i$) 1: t$ += 1; 2, 3: t$ += 10; DEFAULT: t$ += 100; END; END;",
                {{"T$", 221}}},
        RunCase{"BreakInCaseLeavesTheLoop",
                "n$ = 0; WHILE (1) n$++; CASE (n$) 3: BREAK; END; IF (n$ > 10) BREAK; END; END; after$ = 1;",
                {{"N$", 3}, {"AFTER$", 1}}},
        RunCase{"ContinueAndBreak",
                "s$ = 0; FOR (i$, 1, 10) IF (i$ == 3) CONTINUE; END; IF (i$ == 6) BREAK; END; s$ += i$; END;"
                "k$ = 0; REPEAT k$++; IF (k$ < 4) CONTINUE; END; UNTIL (k$ >= 4);",
                {{"S$", 12}, {"K$", 4}}},
        RunCase{"Recursion",
                "FUNC fact(n$) IF (n$ <= 1) RETURN 1; END; RETURN n$ * fact(n$ - 1); END;"
                "PROC MAIN r$ = fact(6); q$ = fact(1) + fact(3); END;",
                {{"R$", 720}, {"Q$", 7}}},
        RunCase{"ProcedureCalls",
                "PROC addup(a$, b$) total$ = total$ + a$ * 10 + b$; END;"
                "FUNC two(a$) RETURN a$ * 2; END;"
                "PROC MAIN total$ = 0; addup(1, 2); addup(two(2), 5); x$ = two(two(3)); two(9); END;",
                {{"TOTAL$", 57}, {"X$", 12}}},
        RunCase{"CallsWrittenByDefines",
                // Every expanded token has the position of the define's use:
                // the save mark must still go before the call's arguments.
                "#define SCALED two(k$ + 1)\n#define ADD_ONE addup(k$, 2)\n#define BOTH pair(two(k$))\n"
                "FUNC two(a$) RETURN a$ * 2; END;"
                "FUNC pair(a$) RETURN a$, a$ + 1; END;"
                "PROC addup(a$, b$) total$ = total$ + a$ * 10 + b$; END;"
                "PROC MAIN k$ = 3; total$ = 0; x$ = 1 + SCALED; ADD_ONE; p$, q$ = BOTH; one$ = pair(5) + 0;"
                "SCALED; BOTH; END;",
                {{"X$", 9}, {"TOTAL$", 32}, {"P$", 6}, {"Q$", 7}, {"ONE$", 5}}},
        RunCase{"MissingResultsAreZero",
                "PROC nothing() END; FUNC blank() RETURN; END; FUNC seven() RETURN 7; END;"
                "PROC MAIN a$ = 5 + blank(); b$, c$ = seven(); d$ = 1 + nothing(); END;",
                {{"A$", 5}, {"B$", 7}, {"C$", 0}, {"D$", 1}}},
        RunCase{"AssignmentInsideExpressions",
                "IF (x$ = 5) y$ = x$ + 1; END; a$ = b$ = 7; c$ = (d$ = 2) * 3;",
                {{"X$", 5}, {"Y$", 6}, {"A$", 7}, {"B$", 7}, {"C$", 6}, {"D$", 2}}},
        RunCase{"TryCatchesAndContinues",
                "TRY e$ = 1; EXCEPT h$ = 1; FINALLY f$ = 1; END; FOR (i$, 1, 3) TRY IF (i$ == 2) BREAK; END; EXCEPT END; END;",
                {{"E$", 1}, {"H$", -12345}, {"F$", 1}, {"I$", 2}}}),
    [](const ::testing::TestParamInfo<RunCase>& info) { return info.param.name; });

// A built-in without its routine reports its own name and leaves the stack
// as a real call would (its result is 0).
TEST(Builtins, NotAvailableYetNamesTheBuiltin) {
    for (bool optimize : {false, true}) {
        Build b;   // the registry is set up by the first build
        // Registered on each pass of the loop, after the Build constructor has set up the
        // registry, which setup_machine does not clear again.
        registry_register_fixed("notyet", builtin_not_available, 1, 1);
        // The comma expression makes the predefined variables once per process, through the
        // static's initializer, however many times the loop or the test runs.
        static bool shared_made = (create_predefined_variables("", {}), true);   // ERROR%
        (void)shared_made;
        // The TRY takes the built-in's error, and ERROR% is then read into E$ as text.
        b.compile("TRY x$ = 5 + notyet(1); EXCEPT END; e$ = ERROR%;", optimize);
        ASSERT_EQ(b.diag.errors, 0) << b.diag.error_text;
        // The listing names the built-in, which shows the call was built and not dropped.
        EXPECT_NE(b.joined_listing().find("NOTYET"), std::string::npos) << b.joined_listing();
        b.run();
        EXPECT_NE(b.text("E$").find("Built-in NOTYET is not available yet"), std::string::npos) << b.text("E$");
        EXPECT_EQ(b.number("X$"), 5);
        EXPECT_EQ(b.stack_depth(), 0u);
    }
}

}  // namespace
}  // namespace zal::test
