#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/blit_rows.h"

namespace zal::game {
namespace {

// Every width around the vector sizes, keyed pixels scattered: the copy
// equals the plain per-pixel rule and writes nothing past a row's end.
TEST(KeyedRows, EqualThePixelRuleAtEveryWidth) {
    constexpr uint16_t kKey = 0xF81F;
    constexpr int kRows = 3, kPitch = 80;   // pixels; rows of up to 70 plus a guard
    uint32_t seed = 7;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<uint16_t>(seed >> 16);
    };
    for (int n = 1; n <= 70; ++n) {
        std::vector<uint16_t> src(kRows * kPitch), dst(kRows * kPitch), want;
        for (uint16_t& p : src) p = (next() % 3 == 0) ? kKey : next();
        for (uint16_t& p : dst) p = next();
        want = dst;
        for (int r = 0; r < kRows; ++r)
            for (int i = 0; i < n; ++i)
                if (src[r * kPitch + i] != kKey) want[r * kPitch + i] = src[r * kPitch + i];
        std::vector<uint16_t> one_by_one = dst;
        copy_rows_keyed(dst.data(), kPitch * 2, src.data(), kPitch * 2, n, kRows, kKey);
        EXPECT_EQ(dst, want) << "rows of " << n;
        for (int r = 0; r < kRows; ++r) copy_row_keyed(&one_by_one[r * kPitch], &src[r * kPitch], n, kKey);
        EXPECT_EQ(one_by_one, want) << "row of " << n;
    }
}

}  // namespace
}  // namespace zal::game
