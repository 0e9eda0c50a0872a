// Sound codes, with and without census coding.
#include "lib/lib_handlers.h"
#include "lib/soundex.h"
#include "lib_fixture.h"

namespace zal::libtest {
namespace {

struct Case {
    const char* word;
    long length;
    bool census;
    const char* code;
};

TEST(SoundCode, TableOfCases) {
    const Case cases[] = {
        {"Robert", 0, true, "R163"},
        {"Rupert", 0, true, "R163"},
        {"Robert", 8, true, "R163"},          // census is always 4 long
        {"Robert", 6, false, "R16300"},
        {"Robert", 2, false, "R163"},         // at least 4
        {"Robert", 30, false, "R163000000"},  // at most 10
        {"Ashcraft", 0, true, "A261"},        // H between equal codes is dropped
        {"Ashcraft", 0, false, "A226"},
        {"Tymczak", 0, true, "T522"},
        {"Pfister", 0, true, "P123"},         // the first letter takes no part
        {"Pfister", 0, false, "F236"},        // PF loses its P
        {"Knight", 0, false, "N300"},         // KN and GH lose their first letters
        {"Thumb", 0, false, "T500"},          // MB loses the B
        {"Phillips", 0, false, "F412"},       // PH becomes F
        {"Dutch", 0, false, "D200"},          // TCH loses the T
        {"Van Dyke", 0, true, "V532"},        // the space separates runs
        {"  lee!  ", 0, true, "L000"},
        {"123", 0, true, ""},
        {"", 0, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(soundex_code(c.word, c.length, c.census), c.code);
    }
}

TEST(SoundCode, LongWordsAreCutAt31Letters) {
    std::string word = std::string(31, 'A') + "BCD";
    EXPECT_EQ(soundex_code(word, 0, true), "A000");
}

class SoundexBuiltin : public LibTest {};

TEST_F(SoundexBuiltin, WritesTheCodeIntoTheFirstArgument) {
    set_text("OUT$", "xxxx");
    EXPECT_EQ(call(bi_soundex, {var("OUT$"), str("Robert"), num(0), num(1)}), N(4));
    EXPECT_EQ(value_of("OUT$"), T("R163"));
    EXPECT_EQ(call(bi_soundex, {var("OUT$"), str("..."), num(0), num(0)}), N(0));
    EXPECT_EQ(value_of("OUT$"), T(""));
}

}  // namespace
}  // namespace zal::libtest
