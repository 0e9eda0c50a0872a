/*
 * Compares rotated_blit with a reference that tests each target pixel on its own. The reference
 * turns each pixel centre back into source coordinates in 16.16 fixed point. It draws the sampled
 * pixel when that point falls inside the source and the pixel is not the key. Seeded random angles
 * and centres over several source sizes must give identical pictures.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "game/blit.h"
#include "kit_test_support.h"

namespace zal::game {
namespace {

// Every target pixel tested on its own: its centre turned back into the
// source, drawn when it lands inside. The kit's rotated blit must draw
// exactly these pixels, whatever runs and bounds it works out per row.
void reference_rotation(Surface& target, int cx, int cy, const Surface& source, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    // The division is done on ints, so a 7-wide source gets half_w 3, not 3.5, and rotated_blit
    // must match that.
    const double half_w = source.width / 2, half_h = source.height / 2;
    // The per-column steps are rounded to 1/65536 once and then added along the row. The reference
    // therefore follows the same stepped walk as a fixed-point loop, not exact trigonometry per
    // pixel.
    const int64_t du = std::llround(static_cast<double>(c) * 65536.0), dv = std::llround(static_cast<double>(s) * 65536.0);
    for (int y = 0; y < target.height; ++y) {
        // These are the offsets from the centre (cx, cy) to the centre of this row's column 0,
        // hence the +0.5.
        const double ry = static_cast<double>(y - cy) + 0.5, rx = static_cast<double>(-cx) + 0.5;
        int64_t u = static_cast<int64_t>(std::floor((rx * c - ry * s + half_w) * 65536.0));
        int64_t v = static_cast<int64_t>(std::floor((rx * s + ry * c + half_h) * 65536.0));
        for (int x = 0; x < target.width; ++x, u += du, v += dv) {
            // int64_t keeps the shifted bounds and far-off u and v from overflowing. Anything
            // outside [0, width) or [0, height) in whole pixels is skipped.
            if (u < 0 || v < 0 || u >= (int64_t{source.width} << 16) || v >= (int64_t{source.height} << 16)) continue;
            uint16_t p = source.row(static_cast<int>(v >> 16))[u >> 16];
            if (static_cast<int32_t>(p) != source.key) target.row(y)[x] = p;
        }
    }
}

TEST(RotatedBlit, DrawsExactlyThePixelsThatSampleInsideTheSource) {
    // The seed is fixed, so a failing round repeats with the same angle and centre.
    std::mt19937 random(12345);
    std::uniform_real_distribution<float> turn(-7.0f, 7.0f);
    std::uniform_int_distribution<int> place(-20, 60);
    const int sizes[][2] = {{1, 1}, {2, 1}, {7, 3}, {32, 32}, {33, 17}};
    for (const auto& size : sizes) {
        Surface* source = surface_create(size[0], size[1]);
        for (int y = 0; y < source->height; ++y)
            for (int x = 0; x < source->width; ++x) source->row(y)[x] = static_cast<uint16_t>(1 + (x * 7 + y * 13) % 200);
        source->key = 8;
        for (int round = 0; round < 200; ++round) {
            // The first eight rounds use multiples of 0.78539816, a quarter of pi, which covers
            // right angles and diagonals. Later rounds are random between -7 and 7 radians, beyond
            // one full turn either way.
            const float angle = round < 8 ? static_cast<float>(round) * 0.78539816f : turn(random);
            // Centres range from -20 to 60 on a 48x40 canvas, so many draws fall partly or wholly
            // off it.
            const int cx = place(random), cy = place(random);
            test::Canvas ours(48, 40), expected(48, 40);
            rotated_blit(ours.dc, cx, cy, *source, angle);
            reference_rotation(*expected.surface, cx, cy, *source, angle);
            ASSERT_EQ(test::picture(*ours.surface), test::picture(*expected.surface))
                << size[0] << "x" << size[1] << " at " << cx << "," << cy << " angle " << angle;
        }
        surface_release(source);
    }
}

}  // namespace
}  // namespace zal::game
