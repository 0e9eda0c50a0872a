// Check values of the CRCs, the hash kinds worked out from their rules, the
// MD5 digest and the password scrambler.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/checksums.h"

namespace zal {
namespace {

// Reinterprets the string's characters as unsigned bytes without copying. The pointer is valid
// only while the string lives. Where a literal such as "a" is passed, the temporary string lasts
// to the end of the full expression, which covers the hash call.
const uint8_t* bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

TEST(Checksums, PublishedCheckValues) {
    const std::string nine = "123456789";
    // The nine digits are the usual check input. CRC-16/ARC gives 0xBB3D and the reflected CRC-32
    // gives 0xCBF43926 for them.
    EXPECT_EQ(crc16_arc(bytes(nine), 9), 0xBB3D);
    EXPECT_EQ(crc32_reflected(bytes(nine), 9), 0xCBF43926u);
    // On empty input the all-ones start value and the final inversion cancel, so the result is 0
    // even with a null pointer.
    EXPECT_EQ(crc32_reflected(nullptr, 0), 0u);
    // The eight-bytes-a-step path and the byte tail agree.
    std::string long_text;
    // The cast to char wraps i * 7, so the 1000 bytes cycle through many different values, not one
    // repeating run.
    for (int i = 0; i < 1000; ++i) long_text += static_cast<char>(i * 7);
    uint32_t whole = crc32_reflected(bytes(long_text), long_text.size());
    // A bit-at-a-time reference: start at all ones, shift right eight times per byte and fold in
    // the reflected polynomial 0xEDB88320 on each 1 bit that drops out. The final complement on
    // the next comparison completes the CRC.
    uint32_t bytewise = 0xFFFFFFFFu;
    for (unsigned char c : long_text) {
        bytewise ^= c;
        for (int k = 0; k < 8; ++k) bytewise = (bytewise & 1) ? (bytewise >> 1) ^ 0xEDB88320u : bytewise >> 1;
    }
    EXPECT_EQ(whole, ~bytewise);
}

TEST(Checksums, HashKindsFollowTheirRules) {
    struct Row {
        std::string text;
        std::vector<uint32_t> kinds;   // kinds 0 .. 9
    };
    const std::vector<Row> rows = {
        {"", {0, 0, 1315423911, 0, 0, 0, 0, 5381, 0, 1828209278}},
        {"a", {3006, 97, 787808333, 97, 97, 97, 97, 177670, 97, 1769416289}},
        {"hello world",
         {34618, 1099829460, 1013703430, 18131988, 18131988, 1310283332, 430867652, 894552257, 1403206665, 257609155}},
        // Bytes above 127 count as negative.
        {"\xe9t\xe9\xff",
         {2135, 583662931, 1090288702, 267582847, 267582847, 2097765217, 183189409, 2085772618, 1021414535, 579448188}},
    };
    for (const Row& r : rows) {
        for (int kind = 0; kind < 10; ++kind) {
            SCOPED_TRACE("\"" + r.text + "\" kind " + std::to_string(kind));
            // hash_kind returns an empty optional for kinds outside 0 to 9, as the two checks
            // after this loop show. ASSERT_TRUE stops the case before *h could be read from an
            // empty value.
            std::optional<uint32_t> h = hash_kind(kind, bytes(r.text), r.text.size());
            ASSERT_TRUE(h.has_value());
            EXPECT_EQ(*h, r.kinds[kind]);
        }
    }
    EXPECT_FALSE(hash_kind(10, bytes("a"), 1).has_value());
    EXPECT_FALSE(hash_kind(-1, bytes("a"), 1).has_value());
    // Kind 9 stops at the first zero byte.
    const std::string with_zero("a\0b", 3);
    EXPECT_EQ(hash_kind(9, bytes(with_zero), 3), hash_kind(9, bytes("a"), 1));
}

TEST(Checksums, Md5Digests) {
    // Turns the 16-byte digest into 32 lowercase hex characters, high nibble first.
    auto hex = [](const std::string& s) {
        uint8_t d[16];
        md5_digest(bytes(s), s.size(), d);
        std::string out;
        for (uint8_t b : d) {
            out += "0123456789abcdef"[b >> 4];
            out += "0123456789abcdef"[b & 15];
        }
        return out;
    };
    EXPECT_EQ(hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(hex("12345678901234567890123456789012345678901234567890123456789012345678901234567890"),
              "57edf4a22be3c955ac49da2e2107b67a");
    // Fifty-six bytes leave no room in the 64-byte block for the 0x80 pad byte plus the 8-byte
    // length, so padding spills into a second block. The result is compared only with itself, so
    // this checks that the result repeats.
    EXPECT_EQ(hex(std::string(56, 'x')), hex(std::string(56, 'x')));
}

TEST(Scrambler, KeyStreamIsPasswordAndOneZero) {
    std::string text = "abcdef";
    scramble_bytes(reinterpret_cast<uint8_t*>(text.data()), text.size(), "\x01\x02", true);
    // Scrambling subtracts the key: 'a'-1 and 'b'-2 both give '`', 'd'-1 and 'e'-2 both give 'c',
    // and the zero keys leave 'c' and 'f' alone.
    EXPECT_EQ(text, "``cccf");   // keys 1, 2, 0, 1, 2, 0
    scramble_bytes(reinterpret_cast<uint8_t*>(text.data()), text.size(), "\x01\x02", false);
    EXPECT_EQ(text, "abcdef");
    // An empty password leaves only the zero key, so the text is unchanged.
    scramble_bytes(reinterpret_cast<uint8_t*>(text.data()), text.size(), "", true);
    EXPECT_EQ(text, "abcdef");
    // Wide units: key byte 0xFF counts as -1, so scrambling adds 1 with a carry into the high byte.
    uint8_t wide[] = {0xFF, 0x00, 'b', 0};
    scramble_units(wide, 2, "\xff", true);
    EXPECT_EQ(wide[0], 0x00);
    EXPECT_EQ(wide[1], 0x01);
    EXPECT_EQ(wide[2], 'b');
    scramble_units(wide, 2, "\xff", false);
    EXPECT_EQ(wide[0], 0xFF);
    EXPECT_EQ(wide[1], 0x00);
}

}  // namespace
}  // namespace zal
