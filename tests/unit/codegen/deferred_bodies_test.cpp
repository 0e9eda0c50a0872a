// Procedure bodies left for their first call: built later, each one must
// come out exactly as the whole build makes it (nodes, jump targets,
// optimizer fusions), and a program must run the same.
#include "codegen_fixture.h"
#include "compiler/deferred_build.h"
#include "vm/vm_hooks.h"

namespace zal::test {
namespace {

struct DeferCase {
    const char* name;
    const char* source;
};

class DeferredBodies : public ::testing::TestWithParam<DeferCase> {};

TEST_P(DeferredBodies, BuildAsTheWholeBuildDoes) {
    for (bool optimize : {false, true}) {
        Build whole;
        whole.compile(GetParam().source, optimize);
        ASSERT_EQ(whole.diag.errors, 0) << whole.diag.error_text;

        Build later;
        later.defer = true;
        later.compile(GetParam().source, optimize);
        ASSERT_EQ(later.diag.errors, 0) << later.diag.error_text;
        ASSERT_FALSE(later.result.deferred.empty());
        for (const DeferredBody& body : later.result.deferred) {
            EXPECT_EQ(body.start->next->kind, static_cast<uint32_t>(NK_ENDPROC));
            build_procedure_body("t.zal", later.app, later.tables, later.options, body, later.result.files);
            EXPECT_EQ(body.start->deferred_body, 0);
        }
        EXPECT_EQ(later.joined_listing(), whole.joined_listing()) << (optimize ? "optimized" : "plain");
        EXPECT_EQ(later.app->code_size, whole.app->code_size);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Codegen, DeferredBodies,
    ::testing::Values(
        // A loop as the first statement restarts after the STARTPROC itself.
        DeferCase{"LoopsFirst",
                  "PROC P() WHILE (w$ < 5) w$++; END; REPEAT r$ += 2; UNTIL (r$ >= 7); END;"
                  "PROC MAIN P(); END;"},
        DeferCase{"BlocksAndJumps",
                  "FUNC F(a$, b$) LOCAL i$, t$; t$ = 0;\r\n"
                  "FOR (i$, 1, 10) IF (i$ MOD 2 == 0 AND a$ <> b$) t$ += i$ * a$ - b$ / 2; ELSE t$ = t$ + (i$ * 3); END;\r\n"
                  "CASE (i$) 1: BREAK; 2, 3: t$ += 10; DEFAULT: t$ += 100; END; END;\r\n"
                  "TRY x$ = 1 / 0; EXCEPT t$ = -1; FINALLY t$ += 1; END; RETURN t$; END;\r\n"
                  "PROC MAIN r$ = F(2, 3); END;"},
        DeferCase{"CallsAndAddresses",
                  "FORWARD FUNC G(n$);\r\n"
                  "FUNC F(n$) IF (n$ <= 0) RETURN 0; END; RETURN G(n$ - 1) + 1; END;\r\n"
                  "FUNC G(n$) RETURN F(n$); END;\r\n"
                  "PROC MAIN p$ = &F; r$ = F(5); s$, t$ = F(1), G(2); END;"},
        // Calls resolve in the namespace of the definition and of "::".
        DeferCase{"Namespaces",
                  "PROC f GLOBAL s$; s$ = s$ * 10 + 1; END;\n"
                  "#NAMESPACE geo\nPROC f GLOBAL s$; s$ = s$ * 10 + 2; END;\n#ENDNAMESPACE\n"
                  "#NAMESPACE map\nPROC f GLOBAL s$; s$ = s$ * 10 + 3; END;\nPROC viamap f(); END;\n#ENDNAMESPACE\n"
                  "PROC MAIN ::map viamap(); ::geo f(); f(); END;\n"},
        DeferCase{"ClassMethods",
                  "#CLASS Counter\nn$ = 0;\nPRIVATE PROC bump(d$) n$ += d$; END;\nPROC add(d$) bump(d$); END;\n"
                  "#ENDCLASS\n#OBJECT Counter c$;\nPROC MAIN c$.add(2); END;\n"},
        DeferCase{"EmptyAndVariadic",
                  "PROC E() END; NPROC V c$ = 1; END; PROC MAIN E(); V(1, 2, 3); END;"}),
    [](const ::testing::TestParamInfo<DeferCase>& info) { return info.param.name; });

// Directives in a body act at load, so such a body is built at once.
TEST(DeferredBodies, BodiesWithDirectivesAreBuiltAtOnce) {
    Build b;
    b.defer = true;
    b.compile("PROC P() #EXPLICIT LOCAL x$; x$ = 1; END; PROC Q() y$ = 2; END; PROC MAIN P(); Q(); END;");
    ASSERT_EQ(b.diag.errors, 0) << b.diag.error_text;
    std::vector<std::string> deferred;
    for (const DeferredBody& body : b.result.deferred) deferred.push_back(body.start->text);
    EXPECT_EQ(deferred, (std::vector<std::string>{"Q(0,0)", "MAIN"}));
    EXPECT_EQ(b.app->explicit_mode, 1);
}

// Through the machine: the first call builds the body, later calls and
// recursion use it, and unloading drops what was never built.
TEST(DeferredBodies, FirstCallBuildsTheBody) {
    for (bool optimize : {false, true}) {
        Build b;
        b.defer = true;
        b.compile("FUNC FIB(n$) IF (n$ < 2) RETURN n$; END; RETURN FIB(n$ - 1) + FIB(n$ - 2); END;\r\n"
                  "PROC UNUSED() z$ = 1; END;\r\n"
                  "PROC MAIN f$ = FIB(15); g$ = FIB(10); END;",
                  optimize);
        ASSERT_EQ(b.diag.errors, 0) << b.diag.error_text;
        ASSERT_EQ(b.result.deferred.size(), 3u);
        Node* unused = b.result.deferred[1].start;
        keep_deferred_bodies(b.app, b.load, b.tables, "t.zal", b.options, b.result);
        ASSERT_NE(b.app->deferred_build, nullptr);
        b.run();
        EXPECT_EQ(b.number("F$"), 610);
        EXPECT_EQ(b.number("G$"), 55);
        EXPECT_EQ(b.stack_depth(), 0u);
        EXPECT_EQ(unused->deferred_body, 1);
        EXPECT_NE(b.app->deferred_build, nullptr);
    }
}

}  // namespace
}  // namespace zal::test
