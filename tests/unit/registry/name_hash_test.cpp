/*
 * Checks name_hash against fixed values: a multiply-by-65599-and-add over the bytes taken as
 * signed chars, wrapped to 32 bits with the top bit cleared. It also checks the C-string form
 * hash_of, the form that takes a length, the upper-casing form and the compile-time keyword
 * constants.
 */
#include <gtest/gtest.h>

#include <string>

#include "registry/keyword_hashes.h"
#include "registry/registry.h"

namespace zal {
namespace {

struct HashCase {
    std::string text;
    uint32_t hash;
};

TEST(NameHash, KnownValues) {
    // "IF" is 73 * 65599 + 70 = 4788797. The byte above 127 is read as -23, which gives
    // 0xFFFFFFE9, and the top-bit mask turns that into 2147483625.
    const HashCase cases[] = {
        {"IF", 4788797u},
        {"MAIN", 517458809u},
        {"A", 65u},
        {"", 0u},
        {"\xE9", 2147483625u},          // bytes above 127 count as negative
        {"a", 97u},                     // case-sensitive
        {"AB", 65u * 65599u + 66u},
    };
    for (const HashCase& c : cases) {
        EXPECT_EQ(name_hash(c.text), c.hash) << c.text;
        EXPECT_EQ(hash_of(c.text.c_str()), c.hash) << c.text;
    }
}

TEST(NameHash, WrapsAndClearsTopBit) {
    const std::string long_name = "A_VERY_LONG_NAME_THAT_OVERFLOWS_THIRTY_TWO_BITS_MANY_TIMES$";
    uint32_t h = name_hash(long_name);
    EXPECT_EQ(h & 0x80000000u, 0u);
    uint64_t wide = 0;
    // The reference is worked in 64 bits and masked after each step, which matches unsigned 32-bit
    // wraparound.
    for (unsigned char c : long_name) wide = (wide * 65599u + c) & 0xFFFFFFFFu;
    EXPECT_EQ(h, static_cast<uint32_t>(wide) & 0x7FFFFFFFu);
}

TEST(NameHash, UsesLengthNotTerminator) {
    const char text[] = {'I', 'F', '\0', 'X'};
    // The length bounds the hash, so the embedded zero and 'X' play no part when 2 is given.
    EXPECT_EQ(name_hash(text, 2), 4788797u);
    EXPECT_NE(name_hash(text, 4), name_hash(text, 2));
}

TEST(NameHash, UpperVariantFoldsOnlyAsciiLetters) {
    EXPECT_EQ(name_hash_upper("runfile"), name_hash("RUNFILE"));
    EXPECT_EQ(name_hash_upper("g_RGB"), name_hash("G_RGB"));
    EXPECT_EQ(name_hash_upper("\xE9"), name_hash("\xE9"));
}

TEST(NameHash, KeywordConstantsAreComputedAtCompileTime) {
    // static_assert proves these constants are constant expressions.
    static_assert(H_IF == 4788797u);
    static_assert(H_MAIN == 517458809u);
    EXPECT_EQ(HI_SAVESP, name_hash("__SAVESP"));
    EXPECT_EQ(H_EVENTLIST, name_hash("EVENTLIST$"));
}

}  // namespace
}  // namespace zal
