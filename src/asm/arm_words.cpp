// The encodings that need a computation: rotated immediates and branch
// offsets.
#include "asm/arm_words.h"

namespace zal::armasm {

int32_t rotated_immediate(uint32_t value) {
    // Values below 256 need no rotation: 200 returns 200 with a rotation field of 0.
    if (value < 256) return static_cast<int32_t>(value);
    uint32_t best = value;
    int best_k = 0;
    uint32_t v = value;
    for (int k = 1; k <= 15; ++k) {
        v = (v >> 2) | (v << 30);
        if (v < best) {
            best = v;
            best_k = k;
        }
    }
    if (best_k == 0 || best >= 256) return -1;
    // The field holds the rotation that undoes k right-rotations: 0x3FC00 reaches 0xFF at k = 5,
    // giving rotation 11 and the field 0xBFF.
    return static_cast<int32_t>(((16 - best_k) << 8) | best);
}

uint32_t branch_word(uint32_t base, uint32_t location, uint32_t target) {
    // The -2 accounts for the pc reading 8 bytes ahead: a branch at 0x100 to 0x108 gets offset 0.
    int32_t offset = static_cast<int32_t>(target - location) / 4 - 2;
    return offset > 0 ? base + static_cast<uint32_t>(offset) : base + (static_cast<uint32_t>(offset) & 0xFFFFFF);
}

}  // namespace zal::armasm
