// Defines, conditional blocks, includes and the directive switches.
#include <gtest/gtest.h>
#include "compiler_fixture.h"
#include "registry/registry.h"

namespace zal::test {
namespace {

using Tokens = std::vector<std::string>;

TEST(Defines, ExpandRecursivelyAtTheWordsPosition) {
    TestLoad t;
    // Directives are case-insensitive (#DEFINE, Sum, sum). A value is stored with the defines
    // known at that moment already expanded; names defined later are expanded when the define is
    // used.
    t.parse("#define two 2\r\n#DEFINE Sum one + two\r\n#define one 1\r\nx$ = sum * two");
    // "one" was not yet defined when SUM was: it is expanded later.
    EXPECT_EQ(t.texts(), (Tokens{"X$", "=", "1", "+", "2", "*", "2"}));
    EXPECT_EQ(t.positioned()[2], "1@4:6");
    EXPECT_EQ(t.positioned()[3], "+@4:6");
}

TEST(Defines, TypedWordsAreNeverReplaced) {
    TestLoad t;
    // COUNT% carries a type suffix, so it is a different word from the define's name; only the
    // bare count is replaced.
    EXPECT_EQ(t.parse("#define count 5\ncount% = count"), (Tokens{"COUNT%", "=", "5"}));
}

TEST(Defines, ValueContinuesOverOneLineEnd) {
    TestLoad t;
    // A backslash just before the line end joins the next line into the value, so "a, " and " b"
    // together give A , B.
    EXPECT_EQ(t.parse("#define L a, \\\n b\nL; c"), (Tokens{"A", ",", "B", ";", "C"}));
}

TEST(Defines, ValueKeepsLiteralsForTheExpansion) {
    TestLoad t;
    // Literals inside a value turn into string tokens when the define is used: #13#10 becomes CR
    // LF, \" and \n are resolved, and the brace text becomes a quoted string.
    EXPECT_EQ(t.parse("#define CRLF #13#10\n#define Q \"a\\\"b\\n\"\n#define B {x}\nCRLF Q B"),
              (Tokens{"\"\r\n\"", "\"a\"b\r\n\"", "\"x\""}));
}

TEST(Defines, SelfReferenceIsRefused) {
    TestLoad t;
    t.parse("#define X x\nX", "d.zal");
    EXPECT_EQ(t.diag.error_text, "error: (d.zal) [Define value cannot be the same as it's name at 'X' (1,9)]\n");
    EXPECT_EQ(t.texts(), (Tokens{"X"}));
}

TEST(Defines, CycleStopsInsteadOfRecursingForever) {
    TestLoad t;
    t.parse("#define A B\n#define B C\n#define C A\nB");
    // C's value is "B" (A expanded at definition); B -> C -> B stops at the repeat.
    EXPECT_EQ(t.texts(), (Tokens{"B"}));
    // Unlike the direct self-reference above, a cycle through other defines stops quietly, with no
    // error counted.
    EXPECT_EQ(t.diag.errors, 0);
}

TEST(Defines, UndefAndPersistence) {
    TestLoad t;
    // #undef removes a, so the bare a stays A. #globals and #locals decide which later defines
    // survive release_load_defines.
    t.parse("#define a 1\n#undef a\na\n#globals\n#define keep 2\n#locals\n#define drop 3\n");
    EXPECT_EQ(t.texts(), (Tokens{"A"}));
    release_load_defines();
    EXPECT_NE(find_define(name_hash("KEEP")), nullptr);
    EXPECT_EQ(find_define(name_hash("DROP")), nullptr);
    // Removes KEEP so the surviving global define cannot reach other tests in the same process.
    t.parse("#undef keep\n");
}

struct ConditionalCase {
    const char* source;
    Tokens tokens;
};

class Conditionals : public ::testing::TestWithParam<ConditionalCase> {};

TEST_P(Conditionals, KeepTheActiveBranch) {
    TestLoad t;
    EXPECT_EQ(t.parse(GetParam().source), GetParam().tokens) << GetParam().source;
    // Every case closes all of its levels, so no conditional may be reported as still open.
    EXPECT_FALSE(conditional_left_open(t.load));
}

// The last two cases show that a whole nested block inside an inactive branch is skipped, #else
// included. Inside an inactive branch, #define and #include are not carried out: Q stays Q, and
// the missing "nothing" file does not stop the text.
INSTANTIATE_TEST_SUITE_P(
    Preprocessor, Conditionals,
    ::testing::Values(
        ConditionalCase{"#define A\n#define B\n#ifdef A\nx\n#elseif B\ny\n#else\nz\n#endif\nw", {"X", "W"}},
        ConditionalCase{"#define B\n#ifdef A\nx\n#elseif B\ny\n#else\nz\n#endif", {"Y"}},
        ConditionalCase{"#ifdef A\na\n#elseif B\nb\n#else\nc\n#endif", {"C"}},
        ConditionalCase{"#ifndef A\nn\n#endif", {"N"}},
        ConditionalCase{"#ifdef A\n#ifdef B\nx\n#else\ny\n#endif\nz\n#else\nw\n#endif", {"W"}},
        ConditionalCase{"#ifdef A\n#define Q 1\n#include \"nothing\"\n#endif\nQ", {"Q"}}));

TEST(ConditionalsOpen, LevelLeftOpenIsVisibleToTheDriver) {
    TestLoad t;
    // An unclosed #ifdef counts no error here. The driver has to ask conditional_left_open after
    // parsing.
    t.parse("#ifdef A\nx\n");
    EXPECT_TRUE(conditional_left_open(t.load));
    EXPECT_EQ(t.diag.errors, 0);
}

TEST(Switches, DirectivesSetTheLoadSwitches) {
    TestLoad t;
    t.diag.warnings_on = true;
    // Each switch directive is consumed without leaving a token. "multi" maps to link level 999,
    // and #nowarning clears the warnings_on that was set just above.
    EXPECT_EQ(t.parse("#library\n#nozac\n#link multi\n#nowarning\n#icon \"a.ico\"\nx"), (Tokens{"X"}));
    EXPECT_TRUE(t.load.switches.library);
    EXPECT_TRUE(t.load.switches.no_zac);
    EXPECT_EQ(t.load.switches.link_level, 999);
    EXPECT_FALSE(t.diag.warnings_on);
    EXPECT_EQ(t.load.switches.icon_file, "a.ico");
}

TEST(Switches, LaterPassDirectivesStayInTheList) {
    TestLoad t;
    EXPECT_EQ(t.parse("#namespace Geo\n#class Point\n#endclass\n#endnamespace\n#code \"x.zal,10\"\ny"),
              (Tokens{"#NAMESPACE", "GEO", "#CLASS", "POINT", "#ENDCLASS", "#ENDNAMESPACE", "#CODE", "\"x.zal,10\"", "Y"}));
    EXPECT_EQ(t.load.tokens.last->line, 11);
    EXPECT_STREQ(t.load.tokens.last->file, "x.zal");
    // #namespace is only passed through here; the preprocessor's own namespace value stays 0.
    EXPECT_EQ(t.load.ns, 0u);
}

TEST(NativeDeclarations, RegisterAndStayInTheList) {
    TestLoad t;
    // #declareapi both registers the name and stays in the list. The native function name keeps
    // its case ("MessageBox") while the other words are upper-cased.
    EXPECT_EQ(t.parse("#declareapi MsgBox \"user32.dll\" MessageBox 4 1\n"),
              (Tokens{"#DECLAREAPI", "MSGBOX", "\"user32.dll\"", "MessageBox", "4", "1"}));
    int index = registry_lookup_name("MSGBOX");
    ASSERT_NE(index, kRegistryNotFound);
    const RegistryEntry& e = registry_entry(index);
    EXPECT_STREQ(e.library, "user32.dll");
    EXPECT_STREQ(e.function, "MessageBox");
    EXPECT_EQ(e.arg_count, 4);
    EXPECT_EQ(e.results, 1);
    // wide_api and standard_decl come out as 1 even though the directive gives no value for them.
    EXPECT_EQ(e.wide_api, 1);
    EXPECT_EQ(e.standard_decl, 1);
}

// The search order shown: "util", with no extension, is found only in Lib; "util2.zal" is taken
// from src, beside main, ahead of the root and Lib; "only" is found through library_paths. A file
// is included once per namespace whatever the case of its name, so UTIL inside M adds nothing,
// while N and the top level each get util again.
TEST(Includes, SearchOrderOnceAndNamespaces) {
    TempRoot root;
    root.write("Lib/util.zal", "lib_util");
    root.write("util2.zal", "root_util2");
    root.write("Lib/util2.zal", "lib_util2");
    root.write("src/util2.zal", "src_util2");
    root.write("extra/only.zal", "extra_only");
    std::string main = root.write("src/main.zal", "");
    TestLoad t;
    t.load.library_paths.push_back((root.dir / "extra").string() + "/");
    t.parse("#namespace M\n#include \"util\"\n#include \"UTIL\"\n#endnamespace\n#include \"util2.zal\"\n"
            "#include \"only\"\n#namespace N\n#include \"util\"\n#endnamespace\n#include \"util\"\nx",
            main.c_str());
    std::vector<std::string> words;
    for (const std::string& s : t.texts())
        if (s != "#CODE" && s[0] != '"') words.push_back(s);
    EXPECT_EQ(words, (Tokens{"#NAMESPACE", "M", "LIB_UTIL", "#ENDNAMESPACE", "SRC_UTIL2", "EXTRA_ONLY", "#NAMESPACE", "N",
                      "LIB_UTIL", "#ENDNAMESPACE", "LIB_UTIL", "X"}));
    EXPECT_EQ(t.diag.errors, 0) << t.diag.error_text;
}

TEST(Includes, MarkersAroundTheIncludedTokens) {
    TempRoot root;
    std::string inc = root.write("inc.zal", "\r\n  y");
    TestLoad t;
    t.parse("x\n #include \"inc\"\nz", "top.zal");
    // Included tokens are wrapped in #CODE markers: first the included file's full path, then a
    // marker naming the including file at the #include's own position, 2:2. Y is at 2:3 because
    // the included text starts with CR LF and two spaces.
    EXPECT_EQ(t.positioned(), (Tokens{"X@1:1", "#CODE@1:1", "\"" + root.dir.string() + "/inc.zal\"@1:1", "Y@2:3",
                                      "#CODE@2:2", "\"top.zal\"@2:2", "Z@3:1"}));
    // The fourth token, Y, records the included file as its source file.
    EXPECT_STREQ(t.load.tokens.first->next->next->next->file, (root.dir.string() + "/inc.zal").c_str());
}

TEST(Includes, MissingFileStopsTheIncludingText) {
    TempRoot root;
    TestLoad t;
    t.parse("a\n#include \"nope\"\nb", "m.zal");
    EXPECT_EQ(t.texts(), (Tokens{"A"}));
    // The error stops the text that holds the #include, so b is never produced. ".zal" is appended
    // to the name in the message, and (2,10) is the opening quote.
    EXPECT_EQ(t.diag.error_text, "error: (m.zal) [File \"nope.zal\" not found at 'nope' (2,10)]\n");
}

}  // namespace
}  // namespace zal::test
