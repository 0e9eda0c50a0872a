// One trigger per compile message of the processing pass, with its exact
// text and position (the first message reported).
#include <gtest/gtest.h>
#include "processor_fixture.h"

namespace zal::test {
namespace {

struct MessageCase {
    const char* source;
    const char* first_error;
};

class Messages : public ::testing::TestWithParam<MessageCase> {};

TEST_P(Messages, ReportsAtTheToken) {
    Compiled c;
    c.compile(GetParam().source);
    // Only the first message is compared. The prefix and the file name come from here, so each
    // case gives just the bracketed text.
    EXPECT_EQ(c.first_error(), std::string("error: (t.zal) [") + GetParam().first_error + "]\n") << GetParam().source;
}

// Positions are (line,column) of the token named in the message. In "x$ = atan2(1,,2);", atan2
// covers columns 6-10, ( is 11, 1 is 12 and the commas are 13 and 14, so the empty argument is
// reported at the second comma.
INSTANTIATE_TEST_SUITE_P(
    Expressions, Messages,
    ::testing::Values(
        MessageCase{"x$ = atan2(1,,2);", "Expression expected at ',' (1,14)"},
        MessageCase{"x$ = atan2(,2);", "Expression expected at ',' (1,12)"},
        MessageCase{"x$ = ;", "Expression expected at ';' (1,6)"},
        MessageCase{"IF () END;", "Expression expected at ')' (1,5)"},
        MessageCase{"x$ = atan2(1, 2, 3);", "Invalid number of input parameters at 'ATAN2' (1,6)"},
        MessageCase{"x$ = sin;", "Invalid number of input parameters at 'SIN' (1,6)"},
        MessageCase{"x$;", "Missing = [ ++ -- statement at 'X$' (1,1)"},
        MessageCase{"a$ = 1 b$ = 2;", "Syntax error at 'B$' (1,8)"},
        MessageCase{"x$ = 1 + );", "Syntax error at ')' (1,10)"},
        MessageCase{"x$ = a$[];", "Offset value missing at ']' (1,9)"},
        MessageCase{"x$ = a$[1;", "Closing ] missing at ';' (1,10)"},
        MessageCase{"x$ = [1, 2;", "Closing ] missing at ';' (1,11)"},
        MessageCase{"x$ = (1;", "Closing ) missing at ';' (1,8)"},
        MessageCase{"x$ = &nothing;", "Proc or Func \"NOTHING\" not defined at '&NOTHING' (1,6)"},
        MessageCase{"nothing(1);", "Proc or Func \"NOTHING\" not found at 'NOTHING' (1,1)"},
        MessageCase{"x$ = tick():a;", "Numeric value expected at 'A' (1,13)"},
        MessageCase{"1 x$ = 1;", ": or , expected at 'X$' (1,3)"}));

// Columns count from the start of the line: in "PROC p IF (1) LOCAL", LOCAL starts at 15. In
// "PUBLIC x;" the message points at X (column 8), the word after PUBLIC. A method call is reported
// at its dotted token, '.M' at column 3.
INSTANTIATE_TEST_SUITE_P(
    Statements, Messages,
    ::testing::Values(
        MessageCase{"PROC p IF (1) LOCAL a$; END; END;",
                    "Can only declare variables at func/proc/class main code level! at 'LOCAL' (1,15)"},
        MessageCase{"PROC a PROC b END; END;", "Func or Proc definition cannot be embedded at 'PROC' (1,8)"},
        MessageCase{"PUBLIC x;", "PROC or FUNC statement expected at 'X' (1,8)"},
        MessageCase{"NPROC n(a$) END;", "Cannot specify parameters for NPROC or NFUNC at 'N' (1,7)"},
        MessageCase{"PROC p(1) END;", "Variable expected at '1' (1,8)"},
        MessageCase{"PROC Foo.bar END;", "Class \"FOO\" not found at 'FOO.BAR' (1,6)"},
        // Every call of such a procedure would reach the built-in.
        MessageCase{"FUNC sin(a$) RETURN 5; END;", "SIN is the name of a built-in at 'SIN' (1,6)"},
        MessageCase{"UNTIL (1);", "UNTIL found without a REPEAT statement at 'UNTIL' (1,1)"},
        MessageCase{"TRY REPEAT EXCEPT UNTIL(1); END;", "EXCEPT found without a TRY statement at 'EXCEPT' (1,12)"},
        MessageCase{"PROC p END; a$, b$ = p();", "Cannot assign multiple outputs on a PROC or a NPROC! at 'P' (1,22)"},
        MessageCase{"a$, b$ = sin(1);", "Invalid number of output arguments (2) at 'SIN' (1,10)"},
        MessageCase{"FUNC f(p$) RETURN 1; END; x$ = f(&a$[1]);",
                    "Cannot pass offset pointers to proc or func! at 'F' (1,32)"},
        MessageCase{"o$.m(&a$[1]);", "Cannot pass offset pointers to proc or func! at '.M' (1,3)"}));

INSTANTIATE_TEST_SUITE_P(
    Classes, Messages,
    ::testing::Values(
        MessageCase{"#CLASS C\nNPROC create END;\n#ENDCLASS", "Create proc definition must be private at 'CREATE' (2,7)"},
        MessageCase{"#CLASS C\nPRIVATE PROC create END;\n#ENDCLASS", "Create proc definition must be NPROC at 'CREATE' (2,14)"},
        MessageCase{"#CLASS C\nPROC destroy END;\n#ENDCLASS", "Destroy proc definition must be private at 'DESTROY' (2,6)"},
        MessageCase{"#CLASS C\nPRIVATE FUNC destroy END;\n#ENDCLASS", "Destroy proc definition must be PROC at 'DESTROY' (2,14)"},
        MessageCase{"#CLASS C\nOVERRIDE PROC f END;\n#ENDCLASS", "OVERRIDE is not supported in a class definition at 'OVERRIDE' (2,1)"},
        MessageCase{"#CLASS C\nFORWARD PROC f;\n#ENDCLASS", "\"FORWARD\" is not supported in a class definition at 'FORWARD' (2,1)"},
        MessageCase{"#CLASS C\n#INHERITED\n#ENDCLASS", "No inheritance defined for class \"C\" at '#INHERITED' (2,1)"},
        MessageCase{"#OBJECT Nope o$;", "Class \"NOPE\" not found at 'NOPE' (1,9)"},
        MessageCase{"#CLASS C\n#ENDCLASS\nC(a$[1]);", "Cannot classtype array here at 'A$' (3,3)"},
        MessageCase{"#CLASS C\n#ENDCLASS\nC(1);", "Variable expected at '1' (3,3)"},
        MessageCase{"#CLASS C\n#ENDCLASS\nC a$;", "Expression expected at 'A$' (3,3)"},
        MessageCase{"#CLASS C\n#ENDCLASS\nC(a$ ;", "Closing ) missing at ';' (3,6)"},
        MessageCase{"C(a$);\n#CLASS C\n#ENDCLASS", "Class \"C\" not defined at 'C' (1,1)"},
        MessageCase{"x$ = C(a$).m();\n#CLASS C\n#ENDCLASS", "Class \"C\" not defined at 'C' (1,6)"},
        MessageCase{"#CLASS C\nPRIVATE PROC hide END;\n#ENDCLASS\n#OBJECT C o$;\no$.hide();",
                    "Cannot call a private proc or func outside it's class definition at '.HIDE' (5,3)"}));

// A name that is both a later class and a procedure or built-in stays a call.
TEST(LaterClassNames, ProceduresAndBuiltinsKeepTheirCalls) {
    Compiled c;
    // c(a$) still compiles as a call of procedure C even though class C appears later. "X$ 1 SIN
    // =" shows sin(1) still going to the built-in despite class SIN. Both classes still compile
    // their own bodies after the calls.
    EXPECT_EQ(c.compile("PROC c(p$) END; c(a$); x$ = sin(1);\n#CLASS C\n#ENDCLASS\n#CLASS SIN\n#ENDCLASS"),
              "E9:   C(1,0) P$ __ENDDECL FIRST_OP END FIRST_OP __SAVESP A$ E0:C(1,0) 0 __DROPFCTSTACK FB:X$ 1 SIN = "
              "#CLASS <> C E9:   __CLASSCODE_C.__INIT(0,0) __ENDDECL END #ENDCLASS "
              "#CLASS <> SIN E9:   __CLASSCODE_SIN.__INIT(0,0) __ENDDECL END #ENDCLASS");
    EXPECT_EQ(c.diag.errors, 0) << c.diag.error_text;
}

// Where a private method may be called, and where the class of the object
// is not known at compile time (left to the run time).
TEST(PrivateMethods, CallsThatCompile) {
    // C has a private hide and a public show; D is declared with C after its name, and E has its
    // own public hide.
    const char* const header =
        "#CLASS C\nPRIVATE PROC hide END;\nPROC show END;\n#ENDCLASS\n"
        "#CLASS D C\n#ENDCLASS\n#CLASS E\nPROC hide END;\n#ENDCLASS\n";
    for (const char* body : {
             "#OBJECT C o$; o$.show();",                                    // public
             "#CLASS F\nPROC peek #OBJECT C o$; o$.show(); END;\n#ENDCLASS", // public from another class
             "#OBJECT E o$; o$.hide();",                                    // another class's public method of that name
             "x$.hide();",                                                  // class unknown here
             "PROC C.inside SELF$.hide(); #OBJECT C o$; o$.hide(); END;",   // the class's own code
             "#CLASS C\nPROC again SELF$.hide(); END;\n#ENDCLASS",
             "PROC p C(r$); END; r$.hide();",                               // the typing ended with p's body
             "#OBJECT C o$; PROC p(o$) o$.hide(); END; PROC q LOCAL o$; o$.hide(); END;",   // other variables
         }) {
        // A fresh Compiled for each body keeps the tokens, tables and diagnostics of one body from
        // affecting the next.
        Compiled c;
        c.compile(std::string(header) + body);
        EXPECT_EQ(c.diag.errors, 0) << body << "\n" << c.diag.error_text;
    }
    // Each body here must be refused. A procedure or another class that holds a C object is still
    // outside C, and so is a plain top-level variable typed by C(r$).
    for (const char* body : {
             "C(r$); r$.hide();",                                           // typed by a declaration
             "#OBJECT D o$; o$.hide();",                                    // inherited private method
             "PROC p #OBJECT C o$; o$.hide(); END;",
             "#CLASS F\nPROC peek #OBJECT C o$; o$.hide(); END;\n#ENDCLASS",
             "#CLASS D\nPROC peek SELF$.hide(); END;\n#ENDCLASS",          // not even from a derived class
         }) {
        Compiled c;
        c.compile(std::string(header) + body);
        // Only the presence of the message is checked, not that it comes first, since a body can
        // report other problems as well.
        EXPECT_NE(c.diag.error_text.find("Cannot call a private proc or func outside it's class definition"),
                  std::string::npos)
            << body << "\n" << c.diag.error_text;
    }
}

TEST(Warnings, UndeclaredVariableInsideAProcedure) {
    Compiled c;
    c.diag.warnings_on = true;
    // With warnings_on set, the undeclared name is counted as a warning and the program still
    // compiles with no error.
    c.compile("PROC p(a$) LOCAL b$; b$ = a$ + c$ + n%; END; top$ = 1;");
    EXPECT_EQ(c.diag.errors, 0) << c.diag.error_text;
    EXPECT_EQ(c.diag.warnings, 1);   // only C$: declared, parameter, shared and top-level names are fine
}

TEST(DebugAndProfile, MarkersAroundStatements) {
    Compiled c;
    c.options.debug = true;
    c.options.profile = true;
    EXPECT_EQ(c.compile("x$ = 1;\nREPEAT\nUNTIL (1);"),
              "FIRST_OP __DEBUG FB:X$ 1 = \"t.zal\" 1 __PROFILE REPEAT __DEBUG 1 UNTIL \"t.zal\" 3 __PROFILE");
}

TEST(ErrorLimit, PassStopsAfter63Errors) {
    Compiled c;
    std::string source;
    // 100 failing statements are given, but the error count stops at 64, the same cap that the
    // preprocessor's scan shows.
    for (int i = 0; i < 100; ++i) source += "x$;\n";
    c.compile(source);
    EXPECT_EQ(c.diag.errors, 64);
}

}  // namespace
}  // namespace zal::test
