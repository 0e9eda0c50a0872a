// Source text to node listings (addresses as @index), optimizer off and on.
#include "codegen_fixture.h"

namespace zal::test {
namespace {

// source is compiled at the default link level, so no linker runs; listing must match
// joined_listing exactly.
struct GoldenCase {
    const char* source;
    bool optimize;
    const char* listing;
};

class Listings : public ::testing::TestWithParam<GoldenCase> {};

// Each case gets its own Build; errors are only reported, and the listing is still compared.
TEST_P(Listings, MatchTheGolden) {
    Build b;
    b.compile(GetParam().source, GetParam().optimize);
    EXPECT_EQ(b.diag.errors, 0) << b.diag.error_text;
    EXPECT_EQ(b.joined_listing(), GetParam().listing);
}

// Trace of the IF pair: in the plain build, IF @6 jumps to PUSHINT 2, the first node of the else
// part, and ELSE @8 jumps to ENDPROC past it. In the optimized build, the test is fused into the
// PUSHVAR as (jeq @4), @4 being =3 B$, 2, and ELSE @5 again lands on ENDPROC. The first case shows
// 2 * 3 folded to =3 A$, 6. These cases carry no name, so gtest numbers them by position.
INSTANTIATE_TEST_SUITE_P(
    Codegen, Listings,
    ::testing::Values(
        GoldenCase{"a$ = 2 * 3; b$ = c$ + 1;", true,
                   "STARTPROC MAIN\n=3 A$, 6\n+5 C$, 1\n=2 B$\nENDPROC t.zal\n"},
        GoldenCase{"x$ = x$ + 1; y$ = y$ - 4; s$ = \"a\";", true,
                   "STARTPROC MAIN\n++2 X$\n--3 Y$, 4\n=4 \"S$\"\nENDPROC t.zal\n"},
        GoldenCase{"IF (a$) b$ = 1; ELSE b$ = 2; END;", false,
                   "STARTPROC MAIN\nPUSHVAR A$\nIF @6\nPUSHINT 1\n=2 B$\nELSE @8\nPUSHINT 2\n=2 B$\nENDPROC t.zal\n"},
        GoldenCase{"IF (a$) b$ = 1; ELSE b$ = 2; END;", true,
                   "STARTPROC MAIN\nPUSHVAR (jeq @4) A$\n=3 B$, 1\nELSE @5\n=3 B$, 2\nENDPROC t.zal\n"},
        GoldenCase{"FOREACH (l$) IF (x$) BREAK; END; END;", false,
                   "STARTPROC MAIN\nINITFOREACH\n__SAVESP\nPUSHVAR L$\nFOREACH\nPUSHVAR X$\nIF @9\nBREAK\nBRANCH @10\n"
                   "BRANCH @2\nENDPROC t.zal\n"},
        GoldenCase{"CASE (x$) 1: y$ = 1; 2, 3: y$ = 2; DEFAULT: y$ = 3; END;", false,
                   "STARTPROC MAIN\nPUSHVAR X$\nPULLCASE 0\nPUSHINT 1\nPUSHCASE 0\nPUSHINT 1\n=2 Y$\nBRANCH @16\n"
                   "PUSHINT 2\nPUSHINT 3\nPUSHCASE 0\nPUSHINT 2\n=2 Y$\nBRANCH @16\nPUSHINT 3\n=2 Y$\nENDPROC t.zal\n"},
        GoldenCase{"CASE (x$) 1: y$ = 1; 2, 3: y$ = 2; DEFAULT: y$ = 3; END;", true,
                   "STARTPROC MAIN\nPUSHVAR X$\nPULLCASE 0\nPUSHINTCASE 1, 0, @6\n=3 Y$, 1\nBRANCH @11\n"
                   "PUSHINTINT 2, 3\nPUSHCASE 0\n=3 Y$, 2\nBRANCH @11\n=3 Y$, 3\nENDPROC t.zal\n"},
        GoldenCase{"TRY x$ = 1; EXCEPT x$ = 2; END;", false,
                   "STARTPROC MAIN\nTRY\nPUSHINT 1\n=2 X$\nBRANCH @7\nPUSHINT 2\n=2 X$\nEXCEPT\nENDPROC t.zal\n"},
        GoldenCase{"PROC p(a$, b$) END; PROC MAIN p(1, x$); END;", true,
                   "STARTPROC MAIN\nSTARTPROC P(2,0)\nPARMSPUSHVARVAR B$, A$\nENDPROC P(2,0)\nSTARTPROC MAIN\n"
                   "PUSHINTVAR (savesp) 1, X$\nCALL P(2,0), @2\nDROPFCTSTACK\nENDPROC MAIN\nENDPROC t.zal\n"}));

}  // namespace
}  // namespace zal::test
