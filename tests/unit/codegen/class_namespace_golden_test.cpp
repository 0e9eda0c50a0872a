// Classes, namespaces and native declarations from source to postfix
// tokens (after the linker) and to node listings, optimizer off and on.
#include "codegen_fixture.h"

namespace zal::test {
namespace {

// A class with a public and a private method, an object of it and calls
// from outside (public) and inside (private, on SELF).
const char* const kClassProgram =
    "#CLASS Counter\n"
    "n$ = 0;\n"
    "PRIVATE PROC bump(d$) n$ += d$; END;\n"
    "PROC add(d$) bump(d$); END;\n"
    "#ENDCLASS\n"
    "#OBJECT Counter c$;\n"
    "c$.add(2);\n";

// The same procedure name in the default namespace and in two others;
// "::" picks the namespace of the next call only.
const char* const kNamespaceProgram =
    "PROC f GLOBAL s$; s$ = s$ * 10 + 1; END;\n"
    "#NAMESPACE geo\nPROC f GLOBAL s$; s$ = s$ * 10 + 2; END;\n#ENDNAMESPACE\n"
    "#NAMESPACE map\nPROC f GLOBAL s$; s$ = s$ * 10 + 3; END;\nPROC viamap f(); END;\n#ENDNAMESPACE\n"
    "PROC MAIN ::map viamap(); ::geo f(); f(); END;\n";

// The postfix tokens after the linker, a leading mark byte written "XX:".
std::string linked_postfix(const std::string& source, int link_level) {
    // A fresh Build is used only for its setup, its load and its tables; the chain stops after the
    // linker, without build_program, so the token list can be read as the linker left it.
    Build b;
    parse_source(b.load, "t.zal", source, 0, -1, -1, 1);
    process_tokens(b.load, b.tables, "t.zal", ProcessOptions{});
    LinkOptions link;
    link.link_level = link_level;
    // The linker works on b.load.tokens in place; even at level 0 it puts the native-function
    // groups in front, as DeclareGolden shows.
    link_program(*b.load.heap, b.load.tokens, "t.zal", link);
    // EXPECT rather than ASSERT, so the tokens are still returned and compared after an error.
    EXPECT_EQ(b.diag.errors, 0) << b.diag.error_text;
    std::string out;
    // Tokens are joined by single spaces with none at either end, which is why every expected
    // piece in DeclareGolden ends in a space except the last one.
    for (const Token* t = b.load.tokens.first; t; t = t->next) {
        if (!out.empty()) out += ' ';
        // A zero-length token counts as first byte 0 and adds only its separator, so a first byte
        // of 0x80 or more implies a length of at least 1 and length - 1 below cannot wrap.
        unsigned char first = static_cast<unsigned char>(t->length ? t->text[0] : 0);
        if (first >= 0x80) {
            char tag[8];
            // %02X writes two uppercase hex digits, so a first byte 0xC5 becomes "C5:"; with the
            // colon and the terminator that is 4 of the 8 bytes.
            std::snprintf(tag, sizeof tag, "%02X:", first);
            out += tag;
            out.append(t->text + 1, t->length - 1);
        } else {
            out.append(t->text, t->length);
        }
    }
    return out;
}

// Trace: S$ starts at 0; viamap calls map's f, 0 * 10 + 3 = 3; ::geo f gives 3 * 10 + 2 = 32; the
// plain f gives 32 * 10 + 1 = 321, so a wrong namespace on any call changes a digit.
TEST(NamespaceGolden, EachCallRunsItsNamespacesProcedure) {
    for (bool optimize : {false, true}) {
        Build b;
        b.compile(kNamespaceProgram, optimize);
        EXPECT_EQ(b.diag.errors, 0) << b.diag.error_text;
        b.run();
        EXPECT_EQ(b.number("S$"), 321) << optimize;   // map's, then geo's, then the default one
    }
}

// name becomes the test-name suffix through the lambda at the end of the instantiation, so it must
// be a valid and unique gtest name; listing is the exact joined_listing text, with a newline after
// every line.
struct ListingCase {
    const char* name;
    const char* source;
    bool optimize;
    const char* listing;
};

class ClassAndNamespaceListings : public ::testing::TestWithParam<ListingCase> {};

TEST_P(ClassAndNamespaceListings, MatchTheGolden) {
    Build b;
    b.compile(GetParam().source, GetParam().optimize);
    EXPECT_EQ(b.diag.errors, 0) << b.diag.error_text;
    EXPECT_EQ(b.joined_listing(), GetParam().listing);
}

// The @n operands are positions in the node list, with STARTPROC MAIN at @0, so a node added or
// removed before a target shifts every later number. In NamespacePlain all three procedures list
// as F(0,0) and only the targets tell them apart: each call points at the first node after a
// STARTPROC, @2 for the default f, @14 for geo's and @26 for map's, which VIAMAP calls; MAIN calls
// VIAMAP at @38. In ClassPlain, SELFCALL @6 is the PARMSPUSHVAR after BUMP's STARTPROC.
INSTANTIATE_TEST_SUITE_P(
    Codegen, ClassAndNamespaceListings,
    ::testing::Values(ListingCase{"ClassPlain", kClassProgram, false,
                                  "STARTPROC MAIN\nSTARTPROC __CLASSCODE_COUNTER.__INIT(0,\nPUSHINT 0\n=2 N$\n"
                                  "ENDPROC __CLASSCODE_COUNTER.__INIT(0,\nSTARTPROC __CLASSCODE_COUNTER.BUMP(1,0)\n"
                                  "PARMSPUSHVAR D$\nPUSHVAR D$\n+=2 N$\nENDPROC __CLASSCODE_COUNTER.BUMP(1,0)\n"
                                  "STARTPROC __CLASSCODE_COUNTER.ADD(1,0)\nPARMSPUSHVAR D$\n__SAVESP\nPUSHVAR D$\n"
                                  "SELFCALL __CLASSCODE_COUNTER.BUMP(1,0), @6\nDROPFCTSTACK\n"
                                  "ENDPROC __CLASSCODE_COUNTER.ADD(1,0)\nPUSHSTR \"COUNTER\"\nPUSHVAR C$\n__CLASS\n"
                                  "__SAVESP2\nPUSHVAR C$\n__CLASSCREATE\n__SAVESP2\nPUSHINT 2\nNGPUSHVAR C$\n"
                                  "OBJRUN ADD(1,0)\nENDPROC t.zal\n"},
                      ListingCase{"ClassOptimized", kClassProgram, true,
                                  "STARTPROC MAIN\nSTARTPROC __CLASSCODE_COUNTER.__INIT(0,\n=3 N$, 0\n"
                                  "ENDPROC __CLASSCODE_COUNTER.__INIT(0,\nSTARTPROC __CLASSCODE_COUNTER.BUMP(1,0)\n"
                                  "PARMSPUSHVAR D$\nPUSHVAR D$\n+=2 N$\nENDPROC __CLASSCODE_COUNTER.BUMP(1,0)\n"
                                  "STARTPROC __CLASSCODE_COUNTER.ADD(1,0)\nPARMSPUSHVAR D$\nPUSHVAR (savesp) D$\n"
                                  "SELFCALL __CLASSCODE_COUNTER.BUMP(1,0), @5\nDROPFCTSTACK\n"
                                  "ENDPROC __CLASSCODE_COUNTER.ADD(1,0)\nPUSHSTRVAR \"COUNTER\", C$\n__CLASS\n"
                                  "PUSHVAR (savesp2) C$\n__CLASSCREATE\nPUSHINT (savesp2) 2\nNGPUSHVAR C$\nOBJRUN ADD(1,0)\n"
                                  "ENDPROC t.zal\n"},
                      ListingCase{"NamespacePlain", kNamespaceProgram, false,
                                  "STARTPROC MAIN\nSTARTPROC F(0,0)\n__NOEXPLICITCHECK\n__SAVESP\nPUSHVAR S$\nGLOBAL\n"
                                  "PUSHVAR S$\nPUSHINT 10\n*\nPUSHINT 1\n+\n=2 S$\nENDPROC F(0,0)\nSTARTPROC F(0,0)\n"
                                  "__NOEXPLICITCHECK\n__SAVESP\nPUSHVAR S$\nGLOBAL\nPUSHVAR S$\nPUSHINT 10\n*\nPUSHINT 2\n+\n"
                                  "=2 S$\nENDPROC F(0,0)\nSTARTPROC F(0,0)\n__NOEXPLICITCHECK\n__SAVESP\nPUSHVAR S$\nGLOBAL\n"
                                  "PUSHVAR S$\nPUSHINT 10\n*\nPUSHINT 3\n+\n=2 S$\nENDPROC F(0,0)\nSTARTPROC VIAMAP(0,0)\n"
                                  "__SAVESP\nCALL F(0,0), @26\nDROPFCTSTACK\nENDPROC VIAMAP(0,0)\nSTARTPROC MAIN\n__SAVESP\n"
                                  "CALL VIAMAP(0,0), @38\nDROPFCTSTACK\n__SAVESP\nCALL F(0,0), @14\nDROPFCTSTACK\n__SAVESP\n"
                                  "CALL F(0,0), @2\nDROPFCTSTACK\nENDPROC MAIN\nENDPROC t.zal\n"},
                      ListingCase{"NamespaceOptimized", kNamespaceProgram, true,
                                  "STARTPROC MAIN\nSTARTPROC F(0,0)\n__NOEXPLICITCHECK\nPUSHVAR (savesp) S$\nGLOBAL\n"
                                  "*5 S$, 10\n+2 1\n=2 S$\nENDPROC F(0,0)\nSTARTPROC F(0,0)\n__NOEXPLICITCHECK\n"
                                  "PUSHVAR (savesp) S$\nGLOBAL\n*5 S$, 10\n+2 2\n=2 S$\nENDPROC F(0,0)\nSTARTPROC F(0,0)\n"
                                  "__NOEXPLICITCHECK\nPUSHVAR (savesp) S$\nGLOBAL\n*5 S$, 10\n+2 3\n=2 S$\nENDPROC F(0,0)\n"
                                  "STARTPROC VIAMAP(0,0)\n__SAVESP\nCALL F(0,0), @18\nDROPFCTSTACK\nENDPROC VIAMAP(0,0)\n"
                                  "STARTPROC MAIN\n__SAVESP\nCALL VIAMAP(0,0), @26\nDROPFCTSTACK\n__SAVESP\n"
                                  "CALL F(0,0), @10\nDROPFCTSTACK\n__SAVESP\nCALL F(0,0), @2\nDROPFCTSTACK\nENDPROC MAIN\n"
                                  "ENDPROC t.zal\n"}),
    [](const ::testing::TestParamInfo<ListingCase>& info) { return std::string(info.param.name); });

// A native function used only by a procedure that nothing calls: level 0
// keeps the procedure, level 1 removes it, and the groups of the native
// functions referenced in the last pass go in front (function before
// library); the source's own directives stay where they were.
TEST(DeclareGolden, GroupInFrontAtEveryLinkLevel) {
    // UNUSED is the only user of Beep and nothing calls UNUSED; MAIN uses only Wide.
    const char* source =
        "#declare Beep \"coredll.dll\" MessageBeep 1 1\n"
        "#c_declareapi Wide \"wide.so\" wide_fn 2 0\n"
        "PROC unused Beep(1); END;\n"
        "PROC MAIN Wide(1, 2); END;\n";
    // The group form puts the name first, then the function name before the quoted library, the
    // reverse of the order in the source directive.
    const std::string beep_group = "#DECLARE BEEP MessageBeep \"coredll.dll\" 1 1 ";
    const std::string wide_group = "#C_DECLAREAPI WIDE wide_fn \"wide.so\" 2 0 ";
    // The source directives as tokens: names upper-cased, arguments kept in source order.
    const std::string directives =
        "#DECLARE BEEP \"coredll.dll\" MessageBeep 1 1 #C_DECLAREAPI WIDE \"wide.so\" wide_fn 2 0 ";
    const std::string unused = "E9:   UNUSED(0,0) __ENDDECL FIRST_OP 1 BEEP DROPSTACK END ";
    // MAIN comes last in the stream, so its piece alone has no trailing space.
    const std::string main = "E9:   MAIN __ENDDECL FIRST_OP 1 2 WIDE END";
    EXPECT_EQ(linked_postfix(source, 0), beep_group + wide_group + directives + unused + main);
    // Level 1 drops UNUSED, but BEEP's group stays: its one pass still saw UNUSED's reference to
    // Beep before the removal.
    EXPECT_EQ(linked_postfix(source, 1), beep_group + wide_group + directives + main);
    // At 999 a further pass runs without UNUSED, no longer references Beep, and only WIDE's group
    // is put in front.
    EXPECT_EQ(linked_postfix(source, 999), wide_group + directives + main);
}

}  // namespace
}  // namespace zal::test
