// Rotations, word and byte parts, bit patterns of doubles and words built
// from parts, with counts and values outside the 32-bit range.
#include <cmath>

#include "lib/lib_handlers.h"
#include "lib_fixture.h"

namespace zal::libtest {
namespace {

// One call's arguments and the number the handler must return. Results above 2^31 are written as
// doubles so that unsigned 32-bit answers compare exactly.
struct Case {
    std::vector<Arg> args;
    double expected;
};

class MathBits : public LibTest {
protected:
    // Runs every case through call and compares it with N(expected). The cases carry no labels, so
    // the routine name and the case index are streamed to identify a failure.
    void check(const char* name, Handler h, const std::vector<Case>& cases) {
        for (size_t i = 0; i < cases.size(); ++i)
            EXPECT_EQ(call(h, cases[i].args), N(cases[i].expected)) << name << " case " << i;
    }
};

TEST_F(MathBits, Rotations) {
    // Counts act modulo 32. So 32 leaves the word unchanged, 33 acts as 1, and -1 acts as 31,
    // which moves bit 0 to bit 31 (2147483648). Rotating 0x80000001 left by 1 carries the top bit
    // round to bit 0, giving 3. A value of -1 is taken as all 32 bits set.
    const std::vector<Case> left = {
        {{num(0x80000001), num(1)}, 3},
        {{num(0x12345678), num(0)}, 0x12345678},
        {{num(0x12345678), num(32)}, 0x12345678},
        {{num(1), num(33)}, 2},
        {{num(1), num(-1)}, 2147483648.0},
        {{num(-1), num(5)}, 4294967295.0},
        {{num(0x000000FF), num(28)}, 0xF000000F},
    };
    // These mirror the left cases. 1 rotated right by 1 lands on bit 31, and 64 is a multiple of
    // 32. -1 acts as 31, so 2 becomes 4. Rotating 0xF000000F by 4 moves its low nibble to the top,
    // giving 0xFF000000.
    const std::vector<Case> right = {
        {{num(1), num(1)}, 2147483648.0},
        {{num(0x12345678), num(64)}, 0x12345678},
        {{num(2), num(-1)}, 4},
        {{num(0xF000000F), num(4)}, 0xFF000000},
    };
    check("rotl", bi_rotl, left);
    check("rotr", bi_rotr, right);
}

TEST_F(MathBits, NaNAndHugeArgumentsAreDefined) {
    // A NaN value counts as 0, and on the next line a NaN count leaves the word unrotated.
    EXPECT_EQ(call(bi_rotl, {num(NAN), num(3)}), N(0));
    EXPECT_EQ(call(bi_rotl, {num(1), num(NAN)}), N(1));
    EXPECT_EQ(call(bi_rotl, {num(1), num(1e20)}), N(2147483648.0));   // count saturates to 2^31-1
    EXPECT_EQ(call(bi_loword, {num(1e20)}), N(0xFFFF));               // word saturates
    EXPECT_EQ(call(bi_hiword, {num(-1)}), N(0xFFFF));
    // This matches a count that saturates to 2^31-1 and is shifted left by 10 within a signed
    // 32-bit word: 0xFFFFFC00 | 1 is -1023.
    EXPECT_EQ(call(bi_makelangid, {num(1), num(1e30)}), N(-1023));
}

TEST_F(MathBits, WordAndByteParts) {
    // Text such as "0x10001" is read as hex, and its low 16 bits are 1. hibyte takes bits 8 to 15,
    // so 0x12345678 gives 0x56. lobyte of -2 is its two's-complement low byte, 0xFE.
    check("loword", bi_loword, {{{num(0x12345678)}, 0x5678}, {{str("0x10001")}, 1}});
    check("hiword", bi_hiword, {{{num(0x12345678)}, 0x1234}, {{num(0xFFFF)}, 0}});
    check("lobyte", bi_lobyte, {{{num(0x1234)}, 0x34}, {{num(-2)}, 0xFE}});
    check("hibyte", bi_hibyte, {{{num(0x1234)}, 0x12}, {{num(0x12345678)}, 0x56}});
}

TEST_F(MathBits, BitPatternOfADouble) {
    // These are the IEEE 754 halves of a double. 1.0 is 0x3FF00000 followed by 0, so hi is
    // 1072693248 and lo is 0. -0.0 differs only in the sign bit, which lies in the high half.
    check("lo", bi_lo, {{{num(1.0)}, 0}, {{num(0.1)}, 0x9999999A}, {{num(-0.0)}, 0}});
    check("hi", bi_hi, {{{num(1.0)}, 1072693248}, {{num(-2.0)}, 0xC0000000}, {{num(0.1)}, 0x3FB99999}});
}

TEST_F(MathBits, WordsFromParts) {
    // The second part fills the upper 16 bits and the result reads as signed. With 0x8000 on top,
    // the word is 0x80000001, which is -2147483647. Parts are cut to 16 bits, so 0x12345
    // contributes 0x2345 and the result is 0x122345.
    check("makelong", bi_makelong,
          {{{num(1), num(0x8000)}, -2147483647}, {{num(0x12345), num(0x12)}, 0x122345}, {{num(-1), num(0)}, 0xFFFF}});
    // Only the low byte of each part is kept: 0x34 from 0x134 is low and 0x56 from 0x256 is high,
    // giving 0x5634.
    check("makeword", bi_makeword, {{{num(0x134), num(0x256)}, 0x5634}, {{num(-1), num(-1)}, 0xFFFF}});
    // 0x8000 in the upper half gives 0x80000409, read signed: -2147483648 + 1033 = -2147482615.
    check("makelcid", bi_makelcid, {{{num(0x10409), num(1)}, 0x10409}, {{num(0x409), num(0x8000)}, -2147482615}});
    // The second part is shifted left by 10 over the first: (1 << 10) | 9 = 0x409 and (2 << 10) |
    // 7 = 0x807.
    check("makelangid", bi_makelangid, {{{num(9), num(1)}, 0x409}, {{num(7), num(2)}, 0x807}});
}

}  // namespace
}  // namespace zal::libtest
