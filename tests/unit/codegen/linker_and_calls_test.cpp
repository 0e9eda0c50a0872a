// Linker passes, force-linked entries, and calls with fewer arguments than
// parameters.
#include <chrono>
#include "codegen_fixture.h"
#include "vm/node_kinds.h"

namespace zal::test {
namespace {

bool defines(const Build& b, const char* signature) { return b.tables.procs.find_signature(signature) >= 0 &&
                                                             b.tables.procs[b.tables.procs.find_signature(signature)].first_node; }

TEST(Linker, RemovesUnreferencedProceduresByLevel) {
    const char* source = "PROC inner END; PROC outer inner(); END; PROC used END; PROC MAIN used(); END;";
    Build none;
    none.compile(source, false, 0);
    EXPECT_TRUE(defines(none, "OUTER(0,0)"));
    EXPECT_TRUE(defines(none, "INNER(0,0)"));
    Build one;
    one.compile(source, false, 1);
    EXPECT_FALSE(defines(one, "OUTER(0,0)"));
    EXPECT_TRUE(defines(one, "INNER(0,0)"));   // still called by OUTER in the first pass
    EXPECT_TRUE(defines(one, "USED(0,0)"));
    Build many;
    many.compile(source, false, 999);
    EXPECT_FALSE(defines(many, "OUTER(0,0)"));
    EXPECT_FALSE(defines(many, "INNER(0,0)"));
    EXPECT_TRUE(defines(many, "MAIN"));
    EXPECT_EQ(many.diag.errors, 0) << many.diag.error_text;
    many.run();
}

TEST(Linker, KeepsForceLinkedProceduresAndWhatTheyCall) {
    Build b;
    b.compile("PROC helper END; FORCELINK PROC kept helper(); END; PROC gone END; PROC MAIN END;", false, 999);
    EXPECT_EQ(b.diag.errors, 0) << b.diag.error_text;
    EXPECT_TRUE(defines(b, "KEPT(0,0)"));
    EXPECT_TRUE(defines(b, "HELPER(0,0)"));
    EXPECT_FALSE(defines(b, "GONE(0,0)"));
}

TEST(Declarations, ForceGlobalDeclaresAnApplicationGlobal) {
    for (bool optimize : {false, true}) {
        Build b;
        b.compile("PROC setg() FORCEGLOBAL g$; g$ = 4; LOCAL l$; l$ = 5; END; PROC MAIN setg(); r$ = g$; s$ = l$; END;",
                  optimize);
        ASSERT_EQ(b.diag.errors, 0) << b.diag.error_text;
        b.run();
        EXPECT_EQ(b.number("R$"), 4);
        EXPECT_EQ(b.number("S$"), 0);
    }
}

TEST(Linker, RemovesWholeBodiesWithNestedBlocks) {
    Build b;
    b.compile("PROC gone WHILE (1) IF (1) REPEAT UNTIL (1); END; END; TRY EXCEPT END; END; PROC MAIN x$ = 3; END;",
              true, 1);
    EXPECT_EQ(b.diag.errors, 0) << b.diag.error_text;
    b.run();
    EXPECT_EQ(b.number("X$"), 3);
    EXPECT_EQ(b.joined_listing().find("WHILE"), std::string::npos) << b.joined_listing();
}

TEST(Calls, FewerArgumentsBindTheFirstParametersAndLeaveTheCallersCells) {
    for (bool optimize : {false, true}) {
        Build b;
        // The processing pass finds the function for a call with fewer arguments.
        b.compile("FUNC f(a$, b$) RETURN a$ * 10 + b$; END; PROC MAIN k$ = 5; x$ = k$ + f(7); END;", optimize);
        ASSERT_EQ(b.diag.errors, 0) << b.diag.error_text;
        b.run();
        // The one argument binds the first parameter; B$ stays 0 and K$'s cell
        // below the mark is left for the addition: 5 + (7 * 10 + 0).
        EXPECT_EQ(b.number("X$"), 75) << b.joined_listing();
        EXPECT_EQ(b.stack_depth(), 0u);
    }
}

// The count each call site keeps: none for a statement, one in an
// expression, one per target of a several-output assignment, or as written
// after a colon.
TEST(Calls, DropNodesKeepTheCallSitesCount) {
    for (bool optimize : {false, true}) {
        Build b;
        b.compile("#define THREE f(1)\nFUNC f(a$) RETURN a$, 2, 3; END;"
                  "PROC MAIN f(1); x$ = f(1); a$, b$ = f(1); THREE; y$ = 1 + THREE; c$, d$, e$ = THREE; f(1):2; END;",
                  optimize);
        ASSERT_EQ(b.diag.errors, 0) << b.diag.error_text;
        std::vector<double> kept;
        for (const Node* n = b.app->first_node; n; n = n->next)
            if (n->kind == NK_DROPFCTSTACK) kept.push_back(n->number);
        EXPECT_EQ(kept, (std::vector<double>{0, 1, 2, 0, 1, 3, 2})) << b.joined_listing();
        b.run();
        EXPECT_EQ(b.number("Y$"), 2);
        EXPECT_EQ(b.number("E$"), 3);
        EXPECT_EQ(b.stack_depth(), 0u) << b.joined_listing();
    }
}

// Build time of a generated program: printed, never asserted.
TEST(BuildTime, TwentyThousandLines) {
    std::string source = "PROC MAIN\n";
    for (int i = 0; i < 20000; ++i)
        source += i % 4 == 0 ? "IF (x$ < " + std::to_string(i) + ") x$ = x$ + 1; END;\n"
                             : "y$ = y$ * 2 + " + std::to_string(i) + ";\n";
    source += "END;\n";
    Build b;
    auto start = std::chrono::steady_clock::now();
    b.compile(source, true);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(b.diag.errors, 0);
    std::printf("[ measure ] 20000 lines: preprocess, process, build and optimize in %lld ms\n", static_cast<long long>(ms));
}

}  // namespace
}  // namespace zal::test
