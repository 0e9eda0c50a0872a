// Source text to postfix tokens: precedence, assignments, calls,
// structures, definitions and classes.
#include <gtest/gtest.h>
#include "processor_fixture.h"

namespace zal::test {
namespace {

// One case: the source text to compile and the exact postfix token string expected for it, with
// tokens separated by single blanks.
struct PostfixCase {
    const char* source;
    const char* postfix;
};

// A value-parameterized fixture with no state of its own; each suite instantiated below supplies a
// list of cases, and every case runs the single test.
class Postfix : public ::testing::TestWithParam<PostfixCase> {};

// Each case builds its own Compiled, so declarations from one case, such as a function, class or
// namespace, never reach another.
TEST_P(Postfix, CompilesTo) {
    Compiled c;
    // The source is streamed as the failure message so that a mismatch names its case among the
    // many in one suite.
    EXPECT_EQ(c.compile(GetParam().source), GetParam().postfix) << GetParam().source;
    // A case passes only if the postfix matches and the compiler also reported no errors; the
    // error text is printed when it did.
    EXPECT_EQ(c.diag.errors, 0) << c.diag.error_text;
}

// Operands come before their operators, and every statement opens with FIRST_OP. An assigned name
// gets the FB: prefix, and names are upper-cased. For 1 + 2 * 3 the product is formed first ("2 3
// *"), while 8 / 2 * 2 groups from the left. Unary minus and plus become a 0 operand and a binary
// operator ("0 Y$ -"). OR binds tighter than AND, and "b$ MOD 3 DIV 2" takes DIV first. A
// parenthesised comma list leaves both values, and a quoted text is followed by EVALSTRING.
INSTANTIATE_TEST_SUITE_P(
    Expressions, Postfix,
    ::testing::Values(
        PostfixCase{"x$ = 1 + 2 * 3;", "FIRST_OP FB:X$ 1 2 3 * + ="},
        PostfixCase{"x$ = 8 / 2 * 2;", "FIRST_OP FB:X$ 8 2 / 2 * ="},
        PostfixCase{"x$ = -y$ * 2;", "FIRST_OP FB:X$ 0 Y$ - 2 * ="},
        PostfixCase{"x$ = +y$ - @p$;", "FIRST_OP FB:X$ 0 Y$ + P$ @ - ="},
        PostfixCase{"x$ = a$ AND b$ OR c$;", "FIRST_OP FB:X$ A$ B$ C$ OR AND ="},
        PostfixCase{"x$ = a$ == 1 AND NOT b$ <> 2;", "FIRST_OP FB:X$ A$ 1 == B$ NOT 2 <> AND ="},
        PostfixCase{"x$ = a$ | b$ MOD 3 DIV 2 shl 1;", "FIRST_OP FB:X$ A$ B$ 3 2 DIV MOD | 1 SHL ="},
        PostfixCase{"x$ = (1, 2);", "FIRST_OP FB:X$ 1 2 ="},
        PostfixCase{"x$ = sin(1) + tick;", "FIRST_OP FB:X$ 1 SIN TICK + ="},
        PostfixCase{"x$ = 'AB' + DEFAULT;", "FIRST_OP FB:X$ \"AB\" EVALSTRING DEFAULT + ="}));

// An assignment used as a value, in a condition or an argument, gets __SET_PUSH before its
// operator so its result stays on the stack. Compound assignments and ++/-- use the F9: prefix
// instead of FB:, and the prefix forms end in 2 ("--2", "++2"). A single index is "n __OFFSET1".
// Several indexes sit after a __SAVESP, and a field name becomes a quoted text plus __OFFSETVAR.
// Receiving two results ends in "2 M=" after a call that keeps 2.
INSTANTIATE_TEST_SUITE_P(
    Assignments, Postfix,
    ::testing::Values(
        PostfixCase{"IF (x$ = 1) y$ = 2; END;", "FIRST_OP FB:X$ 1 __SET_PUSH = IF FB:Y$ 2 = END"},
        PostfixCase{"a$ = b$ = sin(c$ = 3);", "FIRST_OP FB:A$ FB:B$ FB:C$ 3 __SET_PUSH = SIN __SET_PUSH = ="},
        PostfixCase{"x$ += 2; i$++; --j$;", "FIRST_OP F9:X$ 2 += F9:I$ ++ F9:J$ --2"},
        PostfixCase{"x$ = sin(i$++) + sin(++j$) + sin(k$ *= 2);",
                    "FIRST_OP FB:X$ F9:I$ __SET_PUSH ++ SIN F9:J$ __SET_PUSH ++2 SIN + F9:K$ 2 __SET_PUSH *= SIN + ="},
        PostfixCase{"a$[1] = a$[2, i$];", "FIRST_OP FB:A$ 1 __OFFSET1 A$ __SAVESP 2 I$ __OFFSET ="},
        PostfixCase{"a$[1][2] = b$[3].name;", "FIRST_OP FB:A$ 1 __OFFSET1 2 __OFFSET1 B$ 3 __OFFSET1 \"NAME\" __OFFSETVAR ="},
        PostfixCase{"m$ = [1, [2, 3]];", "FIRST_OP FB:M$ __SAVESP 1 __SAVESP 2 3 __MAKEMATRIX __MAKEMATRIX ="},
        PostfixCase{"p$ = &x$; q$ = &a$[1];", "FIRST_OP FB:P$ X$ __VARADDR = FB:Q$ A$ 1 __OFFSET1 __VARADDR ="},
        PostfixCase{"FUNC two() RETURN 1, 2; END; a$, b$[1] = two();",
                    "EC: ! TWO(0,1) __ENDDECL FIRST_OP __SAVESP 1 2 RETURN END FIRST_OP FB:A$ FB:B$ 1 __OFFSET1 __SAVESP "
                    "__SAVESP E0:TWO(0,1) 2 __DROPFCTSTACK 2 M="}));

// A signature reads (parameters, results): FUNC gives 1 result, PROC 0. The number after a call
// token is how many results the caller keeps before __DROPFCTSTACK, so add(1, 2, 3) still passes
// all three values to ADD(2,1). A PROC and a FUNC may share a name: a statement call picks F(1,0),
// and a call whose value is assigned picks F(1,1). FORWARD emits only the header. A ":0" suffix
// drops __SAVESP and DROPSTACK, and method calls start with __SAVESP2.
INSTANTIATE_TEST_SUITE_P(
    Calls, Postfix,
    ::testing::Values(
        PostfixCase{"printf(\"%d\", 1);", "FIRST_OP __SAVESP \"%d\" 1 PRINTF DROPSTACK"},
        PostfixCase{"showmessage(\"a\"):0;", "FIRST_OP \"a\" SHOWMESSAGE"},
        PostfixCase{"FUNC add(a$, b$) RETURN a$ + b$; END; x$ = add(1, 2, 3);",
                    "EC: ! ADD(2,1) A$ B$ __ENDDECL FIRST_OP __SAVESP A$ B$ + RETURN END FIRST_OP FB:X$ __SAVESP 1 2 3 E0:ADD(2,1) "
                    "1 __DROPFCTSTACK ="},
        PostfixCase{"PROC f(a$) END; FUNC f(a$) RETURN a$; END; f(1); x$ = f(2);",
                    "E9:   F(1,0) A$ __ENDDECL FIRST_OP END EC: ! F(1,1) A$ __ENDDECL FIRST_OP __SAVESP A$ RETURN END "
                    "FIRST_OP __SAVESP 1 E0:F(1,0) 0 __DROPFCTSTACK FB:X$ __SAVESP 2 E0:F(1,1) 1 __DROPFCTSTACK ="},
        PostfixCase{"NFUNC sum RETURN 0; END; x$ = sum(1, 2, 3);",
                    "C4: ! SUM(0,1) __ENDDECL2 FIRST_OP __SAVESP 0 RETURN END FIRST_OP FB:X$ __SAVESP 1 2 3 E0:SUM(0,1) "
                    "1 __DROPFCTSTACK ="},
        PostfixCase{"FORWARD FUNC g(a$); x$ = g(1);", "E7: ! G(1,1) FIRST_OP FB:X$ __SAVESP 1 E0:G(1,1) 1 __DROPFCTSTACK ="},
        PostfixCase{"PROC MAIN END; FUNC WINMAIN RETURN 1; END; p$ = &main;",
                    "E9:   MAIN __ENDDECL FIRST_OP END EC: ! WINMAIN __ENDDECL FIRST_OP __SAVESP 1 RETURN END FIRST_OP FB:P$ &MAIN ="},
        PostfixCase{"o$.show(1, 2); x$ = o$.size():1;", "FIRST_OP __SAVESP2 1 2 E5:O$.SHOW(2,0);0 FB:X$ __SAVESP2 E5:O$.SIZE(0,1);1 ="}));

// ELSE IF is folded into the one IF with __ELSEIF and a single END. WHILE, FOR and FOREACH emit a
// start marker before their header. UNTIL's condition follows the body. Each CASE label is
// __STARTCASE, its values, then ":n" with n counting those values, so "2, -3" gives ":2". LOCAL
// and GLOBAL compile after __ENDDECL but before the procedure's FIRST_OP. FORCEGLOBAL compiles
// like GLOBAL, and a "::name" qualifier is emitted just before the call token.
INSTANTIATE_TEST_SUITE_P(
    Structures, Postfix,
    ::testing::Values(
        PostfixCase{"IF (a$) ELSE IF (b$) ELSE END;", "FIRST_OP A$ IF ELSE B$ __ELSEIF ELSE END"},
        PostfixCase{"WHILE (i$ < 3) i$++; BREAK; CONTINUE; END;",
                    "FIRST_OP __STARTWHILE I$ 3 < WHILE F9:I$ ++ BREAK CONTINUE END"},
        PostfixCase{"FOR (i$, 1, 10) END; FOREACH (l$) END;",
                    "FIRST_OP __STARTFOR __SAVESP I$ 1 10 FOR END __STARTFOREACH __SAVESP L$ FOREACH END"},
        PostfixCase{"REPEAT x$++; UNTIL (x$ > 3);", "FIRST_OP REPEAT F9:X$ ++ X$ 3 > UNTIL"},
        PostfixCase{"TRY x$ = 1; EXCEPT FINALLY END;", "FIRST_OP TRY FB:X$ 1 = EXCEPT FINALLY END"},
        PostfixCase{"CASE (x$) 1: y$ = 1; 2, -3: y$ = 2; DEFAULT: END;",
                    "FIRST_OP X$ CASE __STARTCASE 1 :1 FB:Y$ 1 = __STARTCASE 2 0 3 - :2 FB:Y$ 2 = __STARTCASE DEFAULT :1 END"},
        PostfixCase{"PROC p(a$) LOCAL b$, c$; GLOBAL (g$); END;",
                    "E9:   P(1,0) A$ __ENDDECL __NOEXPLICITCHECK __SAVESP B$ C$ LOCAL __NOEXPLICITCHECK __SAVESP G$ GLOBAL FIRST_OP END"},
        PostfixCase{"FORCELINK PROC k END; FORWARD FORCELINK FUNC g(a$); PROC p FORCEGLOBAL g$; END;",
                    "E9:  \xA2K(0,0) __ENDDECL FIRST_OP END E7: !\xA2G(1,1) E9:   P(0,0) __ENDDECL __NOEXPLICITCHECK "
                    "__SAVESP G$ GLOBAL FIRST_OP END"},
        PostfixCase{"#namespace geo\nPROC f END;\n#endnamespace\n::geo f();",
                    "#NAMESPACE GEO E9:   F(0,0) __ENDDECL FIRST_OP END #ENDNAMESPACE FIRST_OP __SAVESP :: GEO E0:F(0,0) "
                    "0 __DROPFCTSTACK"}));

// A class header lists the base first ("<>" when there is none). Top-level class statements go
// into __CLASSCODE_<class>.__INIT, and methods are renamed __CLASSCODE_<class>.<name>. A derived
// __INIT calls the base __INIT first, and #INHERITED calls the base method directly. #OBJECT emits
// __class and then __classcreate with any arguments. B(o$) gives __class2 as a statement and
// __class3 as a value. In the last case all three f calls carry the same token and differ only in
// the "::" marks before them.
INSTANTIATE_TEST_SUITE_P(
    Classes, Postfix,
    ::testing::Values(
        PostfixCase{"#CLASS Pt\nx$ = 0;\nPRIVATE NPROC create END;\nPROC move(d$) self$ = d$; END;\n#ENDCLASS\n"
                    "#OBJECT Pt p$(1)\np$.move(2);",
                    "#CLASS <> PT E9:   __CLASSCODE_PT.__INIT(0,0) __ENDDECL FIRST_OP FB:X$ 0 = END "
                    "EA:_  __CLASSCODE_PT.CREATE(0,0) __ENDDECL2 FIRST_OP END E9:   __CLASSCODE_PT.MOVE(1,0) D$ __ENDDECL FIRST_OP "
                    "FB:SELF$ D$ = END #ENDCLASS \"PT\" P$ __class __SAVESP2 1 P$ __classcreate FIRST_OP __SAVESP2 2 "
                    "E5:P$.MOVE(1,0);0"},
        PostfixCase{"#CLASS A\nPROC f END;\n#ENDCLASS\n#CLASS B A\nPROC g #INHERITED f(); END;\n#ENDCLASS\nB(o$);\nx$ = B(o$);",
                    "#CLASS <> A E9:   __CLASSCODE_A.__INIT(0,0) __ENDDECL END E9:   __CLASSCODE_A.F(0,0) __ENDDECL FIRST_OP END "
                    "#ENDCLASS #CLASS A B E9:   __CLASSCODE_B.__INIT(0,0) __ENDDECL __SAVESP E4:__CLASSCODE_A.__INIT(0,0) 0 __DROPFCTSTACK END "
                    "E9:   __CLASSCODE_B.G(0,0) __ENDDECL #INHERITED FIRST_OP __SAVESP E2:__CLASSCODE_A.F(0,0) 0 __DROPFCTSTACK END #ENDCLASS FIRST_OP \"B\" O$ __class2 "
                    "FB:X$ \"B\" O$ __class3 ="},
        // A private method reached from a public one (on SELF), the object made by #OBJECT.
        PostfixCase{"#CLASS Counter\nn$ = 0;\nPRIVATE PROC bump(d$) n$ += d$; END;\nPROC add(d$) bump(d$); END;\n"
                    "#ENDCLASS\n#OBJECT Counter c$;\nc$.add(2);\n",
                    "#CLASS <> COUNTER E9:   __CLASSCODE_COUNTER.__INIT(0,0) __ENDDECL FIRST_OP FB:N$ 0 = END "
                    "E9:_  __CLASSCODE_COUNTER.BUMP(1,0) D$ __ENDDECL FIRST_OP F9:N$ D$ += END "
                    "E9:   __CLASSCODE_COUNTER.ADD(1,0) D$ __ENDDECL FIRST_OP __SAVESP D$ E2:__CLASSCODE_COUNTER.BUMP(1,0) 0 "
                    "__DROPFCTSTACK END #ENDCLASS \"COUNTER\" C$ __class __SAVESP2 C$ __classcreate FIRST_OP __SAVESP2 2 "
                    "E5:C$.ADD(1,0);0"},
        // One name in three namespaces: the call token carries the signature, the namespace marks stay around it.
        PostfixCase{"PROC f END;\n#NAMESPACE geo\nPROC f END;\n#ENDNAMESPACE\n#NAMESPACE map\nPROC f END;\n"
                    "PROC viamap f(); END;\n#ENDNAMESPACE\nPROC MAIN ::map viamap(); ::geo f(); f(); END;",
                    "E9:   F(0,0) __ENDDECL FIRST_OP END #NAMESPACE GEO E9:   F(0,0) __ENDDECL FIRST_OP END #ENDNAMESPACE "
                    "#NAMESPACE MAP E9:   F(0,0) __ENDDECL FIRST_OP END E9:   VIAMAP(0,0) __ENDDECL FIRST_OP __SAVESP E0:F(0,0) 0 "
                    "__DROPFCTSTACK END #ENDNAMESPACE E9:   MAIN __ENDDECL FIRST_OP __SAVESP :: MAP E0:VIAMAP(0,0) 0 "
                    "__DROPFCTSTACK __SAVESP :: GEO E0:F(0,0) 0 __DROPFCTSTACK __SAVESP E0:F(0,0) 0 __DROPFCTSTACK END"}));

}  // namespace
}  // namespace zal::test
