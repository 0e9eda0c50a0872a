// The compiled program format: what is stored as a registry index, round
// trips, the key stream, header checks, and damaged files.
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>
#include <vector>
#include "compiler/zac_format.h"
#include "registry/registry.h"
#include "host/settings.h"

namespace zal {
namespace {

// Handler for registry entries that must exist but are not run here.
void no_op(Node*) {}

// Each test starts from a registry holding only the five entries registered in SetUp and empties
// it afterwards, so indexes stay fixed within a test and nothing is left over for other suites.
class ZacFormat : public ::testing::Test {
protected:
    CompileHeap heap;
    TokenList tokens;

    void SetUp() override {
        registry_clear_all();
        registry_register("FIRST_OP", nullptr);
        registry_register("SHOWMESSAGE", no_op);
        registry_register("%", no_op);
        registry_register("=", no_op);
        // MYNATIVE is registered as a native, which the format does not store as an index.
        registry_register_native("MYNATIVE", "libc.so.6", "abs", 1, 1, 0, 1);
    }
    void TearDown() override { registry_clear_all(); }

    // Every token gets the same file name and the same two numbers, so the tokens differ only in
    // their text.
    void add(std::string_view text) { add_token(heap, tokens, text, "t.zal", 3, 4); }

    // Undoes encode_zac with the fixed key: unscrambles a copy, decodes it into a fresh heap and
    // list, and returns the token texts in list order; ok, when given, receives decode_zac's
    // result.
    std::vector<std::string> decoded(const std::string& stored, bool* ok = nullptr) {
        std::string plain = stored;
        zac_unscramble(plain, "key");
        CompileHeap h;
        TokenList out;
        bool good = decode_zac(plain, h, out, "t.zac");
        if (ok) *ok = good;
        std::vector<std::string> texts;
        for (const Token* t = out.first; t; t = t->next) texts.emplace_back(t->view());
        return texts;
    }
};

TEST_F(ZacFormat, StoresOnlyPlainRegistryNamesAsIndexes) {
    struct Case {
        const char* text;
        bool as_index;
    } cases[] = {
        {"SHOWMESSAGE", true},  {"%", true},          {"=", true},        {"FIRST_OP", true},
        {"showmessage", false},  // stored as written; only the registry's own spelling is an index
        {"A$", false},          {"N%", false},        {"12", false},      {"\"SHOWMESSAGE\"", false},
        {"MYNATIVE", false},    // declared natives depend on the program's declarations
        {"\xE0SHOWMESSAGE", false}, {"\xFBX$", false}, {"UNKNOWN", false},
    };
    for (const Case& c : cases) {
        add(c.text);
        EXPECT_EQ(zac_registry_index(*tokens.current) >= 0, c.as_index) << c.text;
    }
}

TEST_F(ZacFormat, RoundTripKeepsEveryTokenText) {
    // An empty text and a 70000-byte text are included; 70000 exceeds 65535, which the four-byte
    // length field seen in the layout test can still hold.
    std::vector<std::string> texts = {"FIRST_OP", "\xFBX$", "1", "2.5", "SHOWMESSAGE", "\"a\0b\"", "", "%",
                                      "N%",       "MYNATIVE", "\xE9   MAIN", "=", std::string(70000, 'x')};
    // The braced list converts this literal through const char*, which stops at the zero byte and
    // keeps only the quote and a, hence the rebuild.
    texts[5] = std::string("\"a\0b\"", 5);   // a literal holding a zero byte
    for (const std::string& t : texts) add(t);
    std::string stored = encode_zac(tokens, false, "key");
    bool ok = false;
    EXPECT_EQ(decoded(stored, &ok), texts);
    EXPECT_TRUE(ok);
}

TEST_F(ZacFormat, HeaderAndIndexRecordLayout) {
    add("SHOWMESSAGE");
    add("A$");
    std::string plain = encode_zac(tokens, true, "key");
    zac_unscramble(plain, "key");
    int index = registry_lookup_name("SHOWMESSAGE");
    // After the six header bytes, the index record is tag 3 and the index low byte first; the text
    // record is tag 4, a four-byte length low byte first, then the bytes.
    std::string expected = {char(kVersionMajor), char(kVersionMinor), char(kVersionRelease), 2, 0, 2,
                            3, char(index & 0xFF), char(index >> 8), 4, 2, 0, 0, 0, 'A', '$'};
    EXPECT_EQ(plain, expected);
}

TEST_F(ZacFormat, KeyStreamIsKeyThenZeroAndInverts) {
    std::string bytes = {10, 10, 10, 10, 10, 10, 10};
    std::string original = bytes;
    zac_scramble(bytes, "AB");
    // With key AB the stream repeats every three bytes, A, B and the key's zero byte, so every
    // third byte stays as it was; scrambling subtracts the stream.
    std::string expected = {10 - 'A', 10 - 'B', 10, 10 - 'A', 10 - 'B', 10, 10 - 'A'};
    EXPECT_EQ(bytes, expected);
    zac_unscramble(bytes, "AB");
    EXPECT_EQ(bytes, original);

    // Long enough to cross the blocks the stream is applied in.
    std::string long_bytes(10007, '\0');
    for (size_t i = 0; i < long_bytes.size(); ++i) long_bytes[i] = static_cast<char>(i * 7);
    std::string scrambled = long_bytes;
    zac_scramble(scrambled, "key");
    for (size_t i = 0; i < long_bytes.size(); ++i) {
        unsigned char k = "key"[i % 4];   // the key, then its zero byte
        ASSERT_EQ(static_cast<unsigned char>(scrambled[i]), static_cast<unsigned char>(long_bytes[i] - k)) << i;
    }
    zac_unscramble(scrambled, "key");
    EXPECT_EQ(scrambled, long_bytes);
}

TEST_F(ZacFormat, KeyIsASettingWithADefault) {
    ::unsetenv("ZAL_ZAC_KEY");
    std::string fallback = zac_key();
    // When the variable is unset a built-in key is used; an empty value falls back to that same
    // key.
    EXPECT_FALSE(fallback.empty());
    ::setenv("ZAL_ZAC_KEY", "site key", 1);
    EXPECT_EQ(zac_key(), "site key");
    ::setenv("ZAL_ZAC_KEY", "", 1);
    EXPECT_EQ(zac_key(), fallback);
    ::unsetenv("ZAL_ZAC_KEY");
}

TEST_F(ZacFormat, DamagedFilesAreRefusedNotCrashed) {
    add("SHOWMESSAGE");
    add("some text");
    add("A$");
    std::string stored = encode_zac(tokens, false, "key");
    std::string plain = stored;
    zac_unscramble(plain, "key");
    // Every cut inside a record is refused; cuts at record ends are whole programs.
    for (size_t cut = 0; cut < plain.size(); ++cut) {
        std::string_view part(plain.data(), cut);
        // Worked: the header ends at 6, the index record adds 3 to reach 9, and some text adds its
        // tag, four-byte length and 9 bytes to reach 23; the last record ends at 30, the full
        // size, which the loop never reaches.
        bool whole = cut == 6 || cut == 9 || cut == 23;
        EXPECT_EQ(zac_records_valid(part), whole) << "cut at " << cut;
        CompileHeap h;
        TokenList out;
        EXPECT_EQ(decode_zac(part, h, out, nullptr), whole) << "cut at " << cut;
    }
    struct Damage {
        const char* what;
        std::string bytes;
    } damage[] = {
        {"unknown tag", std::string("\1\2\5\2\1\2\7", 7)},
        {"index past the registry", std::string("\1\2\5\2\1\2\3\xF0\x0F", 9)},
        {"negative index", std::string("\1\2\5\2\1\2\3\xFF\xFF", 9)},
        {"native entry index", std::string("\1\2\5\2\1\2\3", 7) + char(registry_lookup_name("MYNATIVE")) + '\0'},
        {"length past the data", std::string("\1\2\5\2\1\2\4\xFF\xFF\xFF\xFFxy", 13)},
    };
    for (const Damage& d : damage) {
        EXPECT_FALSE(zac_records_valid(d.bytes)) << d.what;
        CompileHeap h;
        TokenList out;
        EXPECT_FALSE(decode_zac(d.bytes, h, out, nullptr)) << d.what;
    }
}

TEST_F(ZacFormat, HeaderFreshnessAndWarnings) {
    const uint8_t M = kVersionMajor, m = kVersionMinor, r = kVersionRelease;
    struct Case {
        ZacHeader header;
        bool current;
        const char* warning_start;   // null: no warning
    } cases[] = {
        {{M, m, r, 1, 2}, true, nullptr},
        {{M, m, uint8_t(r - 1), 1, 2}, false, nullptr},
        {{M, uint8_t(m - 1), 9, 1, 2}, false, nullptr},
        {{uint8_t(M - 1), 9, 9, 1, 2}, false, nullptr},
        {{M, m, r, 1, 3}, false, nullptr},
        {{M, m, uint8_t(r + 1), 1, 2}, true, "3."},
        {{M, uint8_t(m + 1), 0, 1, 2}, true, "4."},
        {{uint8_t(M + 1), 0, 0, 1, 2}, true, "5."},
        {{uint8_t(M + 1), 0, 0, 0, 2}, true, "2."},   // platform first, the rest skipped
        {{M, m, r, 0, 2}, true, "2."},
    };
    for (const Case& c : cases) {
        // Older versions and a different last field are stale with no warning; newer versions
        // still count as current, with warnings 3., 4. and 5. for a newer release, minor and
        // major, and a zero fourth field gives 2. even when the version is newer.
        EXPECT_EQ(zac_header_is_current(c.header), c.current);
        const char* w = zac_version_warning(c.header);
        EXPECT_EQ(std::string(w ? w : "").substr(0, 2), std::string(c.warning_start ? c.warning_start : ""));
    }
}

TEST(CompiledFileName, ReplacesTheExtensionOfTheNamePart) {
    struct Case {
        const char* source;
        const char* compiled;
    } cases[] = {
        {"game.zal", "game.zac"},   {"C:\\Dir\\Game.ZAL", "C:\\Dir\\Game.zac"}, {"prog", "prog.zac"},
        {"a.b\\prog", "a.b\\prog.zac"}, {"./dir/p.zalx", "./dir/p.zac"}, {"x.y.zal", "x.y.zac"},
    };
    // The extension after the last dot of the final path component is replaced, with slash and
    // backslash both ending components, so a.b\prog gains .zac instead of losing .b\prog.
    for (const Case& c : cases) EXPECT_EQ(compiled_file_name(c.source), c.compiled) << c.source;
    // A second argument replaces the zac extension.
    EXPECT_EQ(compiled_file_name("game.zal", "exe"), "game.exe");
}

}  // namespace
}  // namespace zal
