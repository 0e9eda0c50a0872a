#include <gtest/gtest.h>

#include "game/full_renderer.h"
#include "game/pixel_shader.h"
#include "kit_test_support.h"

namespace zal::game {
namespace {

using test::Canvas;
using test::picture;
using Picture = std::vector<std::string>;

TEST(Shader, EachEffectOnOnePixel) {
    struct Case { const char* name; void (*setup)(EffectShader&); uint16_t source, destination, expected; };
    const Case cases[] = {
        {"key shows the destination", [](EffectShader& s) { s.key = 0x1234; }, 0x1234, 0x00FF, 0x00FF},
        {"tint at the top level (31/32)", [](EffectShader& s) { s.tint = 0xF800; s.tint_level = 255; }, 0x001F, 0, 0xF000},
        {"half tint", [](EffectShader& s) { s.tint = 0xFFFF; s.tint_level = 128; }, 0x0000, 0, 0x7BEF},
        {"light darkens", [](EffectShader& s) { s.light_level = 128; }, 0xFFFF, 0, 0x7BEF},
        {"greyscale", [](EffectShader& s) { s.greyscale = true; }, 0xF800, 0, 0x528A},
        {"inversion", [](EffectShader& s) { s.inversion = true; }, 0xF800, 0, 0x07FF},
    };
    for (const Case& c : cases) {
        EffectShader s;
        c.setup(s);
        EXPECT_EQ(s.shade(c.source, c.destination), c.expected) << c.name;
    }
}

TEST(Shader, CheckerboardAndSmoothingCarryStateAcrossPixels) {
    EffectShader s;
    s.checkerboard = true;
    EXPECT_EQ(s.shade(5, 9), 9);
    EXPECT_EQ(s.shade(5, 9), 5);
    EXPECT_EQ(s.shade(5, 9), 9);
    EffectShader smooth;
    smooth.smoothing = true;
    EXPECT_EQ(smooth.shade(0x001F, 0), 12);   // 0.4 x 31
    EXPECT_EQ(smooth.shade(0x001F, 0), 19);   // 0.4 x 31 + 0.6 x 12.4
}

TEST(Renderer, DrawsWithEffectsAndLeavesTheContextAsItWas) {
    Canvas canvas(6, 3);
    Surface* source = test::picture_surface({"12", "34"});
    source->key = 4;
    DrawContext& dc = canvas.dc;
    dc.clip = {0, 0, 6, 3};
    RenderRequest q;
    q.surface = source;
    q.x = 0, q.y = 0, q.w = 4, q.h = 2;            // doubled across
    q.options_low = kMirrorX;
    render(dc, q);
    EXPECT_EQ(picture(*canvas.surface), (Picture{"2211..", "..33..", "......"}));
    q = RenderRequest{};
    q.surface = source;
    q.x = 4, q.y = 1, q.w = 2, q.h = 2;
    q.offset_x = 1;                                // columns rotated by one
    q.clip = {0, 0, 2, 1};                         // first row only
    render(dc, q);
    EXPECT_EQ(picture(*canvas.surface), (Picture{"2211..", "..3321", "......"}));
    q = RenderRequest{};
    q.surface = source;
    q.x = 0, q.y = 2, q.w = 2, q.h = 1, q.src_h = 1;
    q.tint = 0, q.tint_level = 256;                // tinted black
    q.alpha = 100;
    render(dc, q);
    EXPECT_EQ(picture(*canvas.surface).back(), "......");
    EXPECT_EQ(dc.blend, kOpaque);
    EXPECT_EQ(dc.shader, nullptr);
    EXPECT_EQ(dc.clip.right, 6);
    EXPECT_EQ(dc.target, canvas.surface);
    surface_release(source);
}

}  // namespace
}  // namespace zal::game
