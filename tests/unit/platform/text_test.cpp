/*
 * Tests the conversions between the Windows-1252 code page, UTF-16 and UTF-8. Every byte
 * round-trips, and the five unassigned bytes map to the same-numbered code points. Characters the
 * code page lacks become '?', while malformed UTF-8 and lone surrogates become U+FFFD.
 */
#include <gtest/gtest.h>

#include "platform/text.h"

namespace zal {
namespace {

TEST(CodePage, EveryByteRoundTripsThroughUtf16AndUtf8) {
    std::string all;
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    std::u16string wide = narrow_to_wide(all);
    ASSERT_EQ(wide.size(), all.size());
    EXPECT_EQ(wide_to_narrow(wide), all);
    EXPECT_EQ(utf8_to_narrow(narrow_to_utf8(all)), all);
    EXPECT_EQ(utf8_to_wide(narrow_to_utf8(all)), wide);
    // The single-character mapping is checked for all 256 bytes, byte 0 included.
    for (int b = 0; b < 256; ++b) EXPECT_EQ(unicode_to_cp1252(cp1252_to_unicode(static_cast<unsigned char>(b))), b);
}

// Bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D have no character and map to their own code points. The
// code points 0x80 and 0x99 become '?', because those bytes stand for the euro and trade mark
// signs.
TEST(CodePage, HighBytesAndUnassignedOnes) {
    struct Case {
        unsigned char byte;
        char16_t unit;
    } cases[] = {{0x80, 0x20AC}, {0x81, 0x0081}, {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090},
                 {0x9D, 0x009D}, {0x9F, 0x0178}, {0x99, 0x2122}, {0xA0, 0x00A0}, {0xFF, 0x00FF}};
    for (const Case& c : cases) {
        EXPECT_EQ(cp1252_to_unicode(c.byte), c.unit) << int(c.byte);
        EXPECT_EQ(unicode_to_cp1252(c.unit), c.byte) << int(c.byte);
    }
    // Characters the code page lacks, including C1 controls it maps elsewhere.
    for (char16_t missing : {char16_t(0x0080), char16_t(0x0099), char16_t(0x0100), char16_t(0x4E2D), char16_t(0xD800)})
        EXPECT_EQ(unicode_to_cp1252(missing), '?') << int(missing);
}

TEST(Utf8, SurrogatesAndMalformedInput) {
    EXPECT_EQ(wide_to_utf8(u"a\u00e9\u20ac\U0001F600"), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(utf8_to_wide("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), u"a\u00e9\u20ac\U0001F600");
    // The high surrogate is followed by 'y' and cannot pair, so it is written as the replacement
    // character EF BF BD.
    const char16_t lone[] = {u'x', 0xD800, u'y', 0};
    EXPECT_EQ(wide_to_utf8(lone), "x\xEF\xBF\xBDy");
    struct Case {
        const char* utf8;
        std::u16string wide;
    } malformed[] = {
        {"\xC3", u"\uFFFD"},            // truncated
        {"\xC0\xAF", u"\uFFFD"},        // overlong '/'
        {"\xED\xA0\x80", u"\uFFFD"},    // encoded surrogate
        {"\xFF" "a", u"\uFFFDa"},
        {"\x80" "b", u"\uFFFDb"},
    };
    for (const Case& c : malformed) EXPECT_EQ(utf8_to_wide(c.utf8), c.wide) << c.utf8;
    // A character outside the code page becomes one '?', not one per UTF-16 unit.
    EXPECT_EQ(utf8_to_narrow("\xF0\x9F\x98\x80!"), "?!");
}

TEST(AsciiCase, LeavesOtherBytesAlone) {
    // Only a-z and A-Z change; the high bytes 0xE9 and 0xC9 stay as they are.
    EXPECT_EQ(upper_ascii("main.zal \xe9"), "MAIN.ZAL \xe9");
    EXPECT_EQ(lower_ascii("MAIN.ZAL \xc9"), "main.zal \xc9");
    EXPECT_EQ(wide_length(u"abc"), 3u);
    // A null string has length 0.
    EXPECT_EQ(wide_length(nullptr), 0u);
}

}  // namespace
}  // namespace zal
