// Loops of number statements: which jump back runs the loop in one routine,
// and that the loop leaves what the nodes one by one leave.
#include <string>
#include "unit/codegen/codegen_fixture.h"
#include "vm/node_handlers.h"
#include "vm/number_statement.h"

namespace zal::test {
namespace {

enum class Loop { Nodes, While, Counted, CountedByEnd };

Loop loop_of(const Node* branch) {
    if (branch->handler == node_number_while_loop) return Loop::While;
    if (branch->handler == node_counted_number_loop) return Loop::Counted;
    if (branch->handler == node_counted_number_loop_by_end) return Loop::CountedByEnd;
    return Loop::Nodes;
}

// The jumps back in the chain, in order (BRANCH nodes that jump backwards:
// the loops' own and those of CONTINUE).
std::vector<Loop> loops_of(const App* app) {
    std::vector<Loop> out;
    for (const Node* n = app->first_node; n; n = n->next) {
        if (n->kind != NK_BRANCH || !n->target) continue;
        bool backwards = false;
        for (const Node* m = n->target; m && !backwards; m = m->next) backwards = m == n;
        if (backwards) out.push_back(loop_of(n));
    }
    return out;
}

struct LoopCase {
    const char* name;
    const char* source;
    std::vector<Loop> loops;   // innermost first, as they end in the chain
    std::vector<std::pair<const char*, double>> expected;
};

class NumberLoops : public ::testing::TestWithParam<LoopCase> {};

TEST_P(NumberLoops, RunInOneRoutineAndLeaveTheVariables) {
    for (bool optimize : {false, true}) {
        Build b;
        b.compile(GetParam().source, optimize);
        ASSERT_EQ(b.diag.errors, 0) << b.diag.error_text;
        if (optimize) {
            EXPECT_EQ(loops_of(b.app), GetParam().loops) << b.joined_listing();
        }
        b.run();
        for (const auto& [name, value] : GetParam().expected)
            EXPECT_EQ(b.number(name), value) << name << (optimize ? " (optimized)\n" : "\n") << b.joined_listing();
        EXPECT_EQ(b.stack_depth(), 0u) << b.joined_listing();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Vm, NumberLoops,
    ::testing::Values(
        LoopCase{"SieveOfNestedWhileLoops",
                 "n$ = 50; dim(f$, n$ + 1); c$ = 0; i$ = 2;"
                 "WHILE (i$ <= n$) IF (f$[i$] == 0) c$++; j$ = i$ * i$;"
                 "WHILE (j$ <= n$) f$[j$] = 1; j$ += i$; END; END; i$++; END;",
                 {Loop::While, Loop::While},
                 {{"C$", 15}, {"I$", 51}}},
        LoopCase{"IncrementsAndConstants",
                 "a$ = 0; b$ = 10; k$ = 0; WHILE (k$ < 7) a$ = a$ + 3; b$--; b$ = b$ - 2; z$ = 4; k$++; END;",
                 {Loop::While},
                 {{"A$", 21}, {"B$", -11}, {"Z$", 4}, {"K$", 7}}},
        LoopCase{"ElseAndContinue",
                 "e$ = 0; o$ = 0; i$ = 0;"
                 "WHILE (i$ < 9) i$++; IF (i$ == 4) CONTINUE; END;"
                 "IF ((i$ MOD 2) == 0) e$ += i$; ELSE o$ += i$; END; END;"
                 "s$ = 0; FOR (k$, 1, 6) IF (k$ == 2) CONTINUE; END; s$ += k$; END;",
                 // CONTINUE in a counted loop steps it as the jump back does.
                 {Loop::Nodes, Loop::While, Loop::Counted, Loop::Counted},
                 {{"E$", 16}, {"O$", 25}, {"S$", 19}}},
        LoopCase{"EndlessLoopLeftByBreak",
                 "i$ = 0; WHILE (1) i$ += 2; IF (i$ > 7) BREAK; END; END;"
                 "k$ = 0; WHILE (0) k$++; END;",
                 {Loop::While, Loop::While},
                 {{"I$", 8}, {"K$", 0}}},
        LoopCase{"CountedLoopsOverWhileLoops",
                 "t$ = 0; n$ = 5; FOR (i$, 1, n$) j$ = i$; WHILE (j$ > 0) t$ += j$; j$--; END; END;"
                 "u$ = 0; FOR (i$, 0, n$ * 2 - 1) IF (i$ == 5) CONTINUE; END; IF (i$ > 3) u$++; END; END;",
                 {Loop::While, Loop::Counted, Loop::Nodes, Loop::CountedByEnd},
                 {{"T$", 35}, {"U$", 5}}},
        LoopCase{"BubbleSortPasses",
                 "dim(a$, 6); a$[0] = 5; a$[1] = 3; a$[2] = 9; a$[3] = 1; a$[4] = 7; a$[5] = 2;"
                 "FOR (i$, 0, 4) FOR (j$, 0, 4 - i$) IF (a$[j$] > a$[j$ + 1])"
                 "t$ = a$[j$]; a$[j$] = a$[j$ + 1]; a$[j$ + 1] = t$; END; END; END;"
                 "f$ = a$[0] * 100000 + a$[1] * 10000 + a$[2] * 1000 + a$[3] * 100 + a$[4] * 10 + a$[5];",
                 {Loop::CountedByEnd, Loop::Nodes},
                 {{"F$", 123579}}},
        // Calls are part of the loop (whether the callee computes on numbers
        // alone is found when it is called: the one that prints runs its
        // nodes each time); texts stay with the nodes.
        LoopCase{"NumberCallsJoinTextsAndOtherCallsStayNodes",
                 "FUNC two(a$) RETURN a$ * 2; END;"
                 "FUNC shown(a$) showmessage(a$); RETURN a$; END;"
                 "PROC MAIN s$ = 0; k$ = 0; WHILE (k$ < 3) s$ += two(k$); k$++; END;"
                 "WHILE (k$ < 4) s$ += shown(k$); k$++; END;"
                 "t$ = \"\"; WHILE (k$ < 6) t$ = t$ % k$; k$++; END; END;",
                 {Loop::While, Loop::While, Loop::Nodes},
                 {{"S$", 9}, {"K$", 6}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zal::test
