/*
 * Checks the game kit's pixel shader and full renderer on small surfaces that are read back as
 * character pictures. EffectShader is tested one effect at a time, then for the checkerboard and
 * smoothing effects, whose output depends on earlier pixels. render is driven through a
 * RenderRequest with scaling, mirroring, a column offset, a request clip, tint and alpha, and it
 * must hand the DrawContext back unchanged. light_row and lit render calls are compared pixel by
 * pixel with the shader applied through blit, across keys, light levels and clipping.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "game/blit.h"
#include "game/full_renderer.h"
#include "game/pixel_shader.h"
#include "kit_test_support.h"

namespace zal::game {
namespace {

using test::Canvas;
using test::picture;
using Picture = std::vector<std::string>;

// Each row sets up one effect and shades a single source pixel over a destination. With tint
// 0xF800 at level 255, the level counts as 31/32, so the top five bits become 31*31/32 = 30,
// giving 0xF000, while the source's blue 31 keeps only 1/32 of itself, below 1, and becomes 0.
// Greyscale turns 0xF800 into 0x528A, which is 10, 20 and 10 in the 5-6-5 fields. Inversion is the
// bitwise complement, so 0xF800 becomes 0x07FF.
TEST(Shader, EachEffectOnOnePixel) {
    // setup is a captureless lambda that turns into a function pointer, so each row can set any
    // shader fields before shading.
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
        // Each case gets a new shader, so no effect and no per-pixel state carries over from one
        // row to the next.
        EffectShader s;
        c.setup(s);
        EXPECT_EQ(s.shade(c.source, c.destination), c.expected) << c.name;
    }
}

// The checkerboard alternates between destination and source on successive calls, starting with
// the destination, and smoothing mixes its own previous output into the next pixel.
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

// Three draws of a 2x2 source with key 4 onto a 6x3 canvas, followed by checks that the context is
// unchanged.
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
    // Row "34" mirrors to "43" and doubles to "4433". The key 4 drops the first two pixels, which
    // leaves "..33".
    EXPECT_EQ(picture(*canvas.surface), (Picture{"2211..", "..33..", "......"}));
    // The request is reset to its defaults, so no option from the previous draw carries into the
    // next one.
    q = RenderRequest{};
    q.surface = source;
    q.x = 4, q.y = 1, q.w = 2, q.h = 2;
    q.offset_x = 1;                                // columns rotated by one
    q.clip = {0, 0, 2, 1};                         // first row only
    render(dc, q);
    // The offset turns "12" into "21". The request clip is relative to the request position (4,1),
    // so only row 1 gets "21", at columns 4 and 5.
    EXPECT_EQ(picture(*canvas.surface), (Picture{"2211..", "..3321", "......"}));
    q = RenderRequest{};
    q.surface = source;
    q.x = 0, q.y = 2, q.w = 2, q.h = 1, q.src_h = 1;
    q.tint = 0, q.tint_level = 256;                // tinted black
    q.alpha = 100;
    render(dc, q);
    // Black blended onto the zero pixels of the last row leaves them at zero, so this draw only
    // exercises the tint and alpha path before the context checks.
    EXPECT_EQ(picture(*canvas.surface).back(), "......");
    // After draws with scaling, clipping, tint and alpha, the context must still have an opaque
    // blend, no shader, the full clip and the canvas as its target.
    EXPECT_EQ(dc.blend, kOpaque);
    EXPECT_EQ(dc.shader, nullptr);
    EXPECT_EQ(dc.clip.right, 6);
    EXPECT_EQ(dc.target, canvas.surface);
    surface_release(source);
}

// For each pixel, light_row must give what a shader with only key and light set gives for the same
// source over the same destination. Keys -1 and 0x10000 lie outside 16 bits, so no source matches
// them. 0x1234 is also the sixth source pixel, which must then keep the destination. Levels run
// from -2 to 257, so negative levels and levels above 256 are compared too.
TEST(Shader, LightRowGivesTheShadersPixelsAtEveryLevel) {
    const uint16_t sources[] = {0xFFFF, 0xF800, 0x07E0, 0x001F, 0x0821, 0x1234, 0xABCD, 0x7BEF};
    const uint16_t destination = 0x5555;
    for (int32_t key : {-1, 0x1234, 0x10000}) {
        for (int level = -2; level <= 257; ++level) {
            if (level == 0) continue;   // no light: the shader is not used
            EffectShader fx;
            fx.key = key;
            fx.light_level = level;
            uint16_t row[std::size(sources)];
            // The row starts filled with the destination colour because light_row writes into it
            // in place.
            std::fill(std::begin(row), std::end(row), destination);
            light_row(row, sources, static_cast<int>(std::size(sources)), key, level);
            for (size_t i = 0; i < std::size(sources); ++i)
                ASSERT_EQ(row[i], fx.shade(sources[i], destination))
                    << "key " << key << " level " << level << " pixel " << sources[i];
        }
    }
}

// A lit draw with no other effect must put the same pixels as the shader
// path, wherever the draw is clipped.
TEST(Renderer, LitDrawMatchesTheShaderPathWhenClipped) {
    // src_w and src_h of 0 stand for the whole 4x4 source. A request_clip whose right is 0 means
    // no request clip.
    struct Case { const char* name; int x, y, src_x, src_y, src_w, src_h; Rect request_clip; };
    const Case cases[] = {
        {"inside", 2, 1, 0, 0, 0, 0, {}},
        {"over the left and top edges", -2, -1, 0, 0, 0, 0, {}},
        {"over the right and bottom edges", 6, 4, 0, 0, 0, 0, {}},
        {"part of the source", 1, 1, 1, 1, 3, 2, {}},
        {"clipped by the request", 1, 0, 0, 0, 0, 0, {1, 1, 3, 3}},
        {"entirely outside", 20, 0, 0, 0, 0, 0, {}},
    };
    Surface* source = surface_create(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) source->row(y)[x] = static_cast<uint16_t>(0x1F3B * (y * 4 + x + 1));
    // Setting (2,1) to the key gives every draw one pixel that it must skip.
    source->row(1)[2] = 0xF81F;
    source->key = 0xF81F;
    for (const Case& c : cases) {
        for (int light : {1, 77, 200, 255}) {
            Canvas lit(8, 6), reference(8, 6);
            for (Canvas* canvas : {&lit, &reference})
                for (int y = 0; y < 6; ++y)
                    for (int x = 0; x < 8; ++x) canvas->surface->row(y)[x] = static_cast<uint16_t>(0x0841 * (x + y));
            RenderRequest q;
            q.surface = source;
            q.x = c.x, q.y = c.y;
            q.src_x = c.src_x, q.src_y = c.src_y, q.src_w = c.src_w, q.src_h = c.src_h;
            // The target size always equals the source rectangle, so these draws are never scaled.
            q.w = c.src_w != 0 ? c.src_w : 4, q.h = c.src_h != 0 ? c.src_h : 4;
            q.clip = c.request_clip;
            q.light = light;
            render(lit.dc, q);

            // The reference path installs an EffectShader with the same key and light on the
            // context and draws with a plain blit.
            EffectShader fx;
            fx.key = source->key;
            fx.light_level = light;
            reference.dc.shader = &fx;
            // The request clip is relative to the draw position, so it is shifted by (x, y) and
            // cut to the canvas before blit sees it. For "clipped by the request" at (1,0), this
            // gives {2, 1, 4, 3}.
            if (c.request_clip.right != 0)
                reference.dc.clip = intersect({c.x + c.request_clip.left, c.y + c.request_clip.top,
                                               c.x + c.request_clip.right, c.y + c.request_clip.bottom},
                                              reference.surface->bounds());
            blit(reference.dc, c.x, c.y, *source,
                 {c.src_x, c.src_y, c.src_w != 0 ? c.src_x + c.src_w : 4, c.src_h != 0 ? c.src_y + c.src_h : 4});
            for (int y = 0; y < 6; ++y)
                for (int x = 0; x < 8; ++x)
                    ASSERT_EQ(lit.surface->row(y)[x], reference.surface->row(y)[x])
                        << c.name << " light " << light << " at " << x << "," << y;
        }
    }
    surface_release(source);
}

}  // namespace
}  // namespace zal::game
