/*
 * Checks the blit family on a 5 x 4 canvas, one character per pixel, against a 3 x 2 source. Each
 * BlitCase pairs a drawing call with the picture it must leave; the loop gives every case a fresh
 * canvas and source, sets the source key to 9 or to -1, and releases the source afterwards.
 * Reversed rectangles mirror, stretch_blit scales, rotated_blit turns about a point, and extreme
 * coordinates and a NaN angle are among the cases. Later tests cover the clip rectangle, copying
 * within one surface, and surface size limits and handles.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>

#include "game/blit.h"
#include "kit_test_support.h"

namespace zal::game {
namespace {

using test::Canvas;
using test::picture;
using Picture = std::vector<std::string>;

// 3 x 2 source; colour 9 is its key in the keyed cases.
Picture source_rows() { return {"129", "345"}; }

// keyed selects whether colour 9 is the source's key; draw receives the canvas context and the
// source.
struct BlitCase {
    const char* name;
    bool keyed;
    std::function<void(DrawContext&, const Surface&)> draw;
    Picture expected;
};

TEST(Blits, CopyClipMirrorAndScale) {
    // Worked cases: blitting at (-2, -1) puts source pixel (2, 1), colour 5, at (0, 0) and cuts
    // off the rest; a source rectangle whose right lies left of its left, {3, 0, 0, 2}, reads
    // columns right to left and gives 921; a zero-width source {1, 1, 1, 2} draws nothing.
    const BlitCase cases[] = {
        {"plain copy", false, [](DrawContext& dc, const Surface& s) { blit(dc, 1, 1, s, s.bounds()); },
         {".....", ".129.", ".345.", "....."}},
        {"key skipped", true, [](DrawContext& dc, const Surface& s) { blit(dc, 1, 1, s, s.bounds()); },
         {".....", ".12..", ".345.", "....."}},
        {"cut at the left and top", false, [](DrawContext& dc, const Surface& s) { blit(dc, -2, -1, s, s.bounds()); },
         {"5....", ".....", ".....", "....."}},
        {"cut at the right and bottom", false, [](DrawContext& dc, const Surface& s) { blit(dc, 4, 3, s, s.bounds()); },
         {".....", ".....", ".....", "....1"}},
        {"source rectangle past the source", false,
         [](DrawContext& dc, const Surface& s) { blit(dc, 0, 0, s, {-1, -1, 10, 10}); },
         {".....", ".129.", ".345.", "....."}},
        {"far away", false, [](DrawContext& dc, const Surface& s) { blit(dc, INT_MAX, INT_MIN, s, s.bounds()); },
         {".....", ".....", ".....", "....."}},
        {"mirrored left-right", false, [](DrawContext& dc, const Surface& s) { blit(dc, 0, 0, s, {3, 0, 0, 2}); },
         {"921..", "543..", ".....", "....."}},
        {"mirrored top-bottom with key", true,
         [](DrawContext& dc, const Surface& s) { blit(dc, 0, 0, s, {0, 2, 3, 0}); },
         {"345..", "12...", ".....", "....."}},
        {"doubled", false, [](DrawContext& dc, const Surface& s) { stretch_blit(dc, {0, 0, 6, 4}, s, s.bounds()); },
         {"11229", "11229", "33445", "33445"}},
        {"halved width", false,
         [](DrawContext& dc, const Surface& s) { stretch_blit(dc, {1, 1, 2, 3}, s, {0, 0, 2, 2}); },
         {".....", ".2...", ".4...", "....."}},
        {"mirrored destination", false,
         [](DrawContext& dc, const Surface& s) { stretch_blit(dc, {3, 0, 0, 2}, s, s.bounds()); },
         {"921..", "543..", ".....", "....."}},
        {"huge destination", false,
         [](DrawContext& dc, const Surface& s) { stretch_blit(dc, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, s, s.bounds()); },
         {"44444", "44444", "44444", "44444"}},
        {"empty source", false,
         [](DrawContext& dc, const Surface& s) { stretch_blit(dc, {0, 0, 5, 4}, s, {1, 1, 1, 2}); },
         {".....", ".....", ".....", "....."}},
        {"rotated by 0", false, [](DrawContext& dc, const Surface& s) { rotated_blit(dc, 2, 2, s, 0.0f); },
         {".....", ".129.", ".345.", "....."}},
        {"rotated half a turn with key", true,
         [](DrawContext& dc, const Surface& s) { rotated_blit(dc, 2, 2, s, 3.14159265f); },
         {".....", "543..", ".21..", "....."}},
        {"rotated a quarter turn at the corner", false,
         [](DrawContext& dc, const Surface& s) { rotated_blit(dc, 0, 0, s, 1.5707964f); },
         {"3....", ".....", ".....", "....."}},
        {"not a number", false, [](DrawContext& dc, const Surface& s) { rotated_blit(dc, 2, 2, s, NAN); },
         {".....", ".....", ".....", "....."}},
    };
    for (const BlitCase& c : cases) {
        Canvas canvas(5, 4);
        Surface* source = test::picture_surface(source_rows());
        // A key of -1 leaves every colour drawn, which is why the plain cases show colour 9.
        source->key = c.keyed ? 9 : -1;
        c.draw(canvas.dc, *source);
        EXPECT_EQ(picture(*canvas.surface), c.expected) << c.name;
        surface_release(source);
    }
}

TEST(Blits, ClipRectangleAndBlendApply) {
    Canvas canvas(5, 4);
    Surface* source = test::picture_surface({"77777", "77777", "77777", "77777"});
    // The clip's right and bottom are exclusive: {1, 1, 4, 3} admits columns 1 to 3 and rows 1 to
    // 2, and all three blit kinds stay inside it.
    canvas.dc.clip = {1, 1, 4, 3};
    stretch_blit(canvas.dc, {0, 0, 5, 4}, *source, source->bounds());
    rotated_blit(canvas.dc, 2, 2, *source, 0.3f);
    blit(canvas.dc, 0, 0, *source, source->bounds());
    EXPECT_EQ(picture(*canvas.surface), (Picture{".....", ".777.", ".777.", "....."}));
    surface_release(source);
}

TEST(Blits, OverlappingCopyWithinOneSurface) {
    Surface* s = test::picture_surface({"1234."});
    DrawContext dc;
    dc.target = s;
    // Source and destination overlap by three pixels; the result 11234 shows each source pixel is
    // read before the copy overwrites it.
    blit(dc, 1, 0, *s, {0, 0, 4, 1});
    EXPECT_EQ(picture(*s), (Picture{"11234"}));
    surface_release(s);
}

TEST(Surfaces, SizesOutsideTheLimitsAreRefusedAndHandlesAreChecked) {
    EXPECT_EQ(surface_create(0, 5), nullptr);
    EXPECT_EQ(surface_create(5, -1), nullptr);
    EXPECT_EQ(surface_create(kMaxSurfaceSide + 1, 1), nullptr);
    Surface* s = surface_create(2, 2);
    ASSERT_NE(s, nullptr);
    uint32_t handle = s->handle;
    EXPECT_EQ(surface_from_handle(handle), s);
    // A nearby value that was never handed out resolves to nothing, and after release the old
    // handle no longer resolves either.
    EXPECT_EQ(surface_from_handle(handle + 2), nullptr);
    surface_release(s);
    EXPECT_EQ(surface_from_handle(handle), nullptr);
}

}  // namespace
}  // namespace zal::game
