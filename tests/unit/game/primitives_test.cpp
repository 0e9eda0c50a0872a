/*
 * Checks the line, rectangle, circle, pixel and flood fill primitives on small canvases read back
 * as pictures. The case table gives each drawing call a fresh 5 x 4 canvas and the picture it must
 * leave, covering edges, swapped corners and extreme coordinates. Further tests cover the clip
 * rectangle and get_pixel's -1 outside the surface, blending of 16-bit pixels, flood fill regions
 * and a large maze.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "game/primitives.h"
#include "kit_test_support.h"

namespace zal::game {
namespace {

using test::Canvas;
using test::picture;
using Picture = std::vector<std::string>;

struct DrawCase {
    const char* name;
    std::function<void(DrawContext&)> draw;
    Picture expected;
};

TEST(Primitives, DrawOnlyInsideTheSurface) {
    // Rectangles end before their second corner: (4, 3, 1, 1) fills columns 1 to 3 and rows 1 to
    // 2, and an outline from (1, 1) to (2, 2) is the single pixel (1, 1); lines include both end
    // points.
    const DrawCase cases[] = {
        {"fill across every edge", [](DrawContext& dc) { fill_rect(dc, -3, -3, 100, 2, 1); },
         {"11111", "11111", ".....", "....."}},
        {"fill with corners swapped", [](DrawContext& dc) { fill_rect(dc, 4, 3, 1, 1, 2); },
         {".....", ".222.", ".222.", "....."}},
        {"fill with extreme corners", [](DrawContext& dc) { fill_rect(dc, INT_MIN, INT_MIN, INT_MAX, INT_MAX, 3); },
         {"33333", "33333", "33333", "33333"}},
        {"outline partly outside", [](DrawContext& dc) { draw_rect(dc, 2, 1, 9, 9, 4); },
         {".....", "..444", "..4..", "..4.."}},
        {"one-pixel outline", [](DrawContext& dc) { draw_rect(dc, 1, 1, 2, 2, 4); },
         {".....", ".4...", ".....", "....."}},
        {"line both ends drawn", [](DrawContext& dc) { line(dc, 0, 0, 3, 3, 5); },
         {"5....", ".5...", "..5..", "...5."}},
        {"line from far outside", [](DrawContext& dc) { line(dc, -1000000000, 2, 1000000000, 2, 6); },
         {".....", ".....", "66666", "....."}},
        {"line entirely outside", [](DrawContext& dc) { line(dc, -5, -1, 10, -1, 6); },
         {".....", ".....", ".....", "....."}},
        {"pixel at each edge", [](DrawContext& dc) {
             // Only p = 0 and p = 4 land on the canvas; (-1, 0) and (5, 3) are outside.
             for (int p : {-1, 0, 4, 5}) set_pixel(dc, p, p < 4 ? 0 : 3, 7);
         }, {"7....", ".....", ".....", "....7"}},
        {"circle cut by the edges", [](DrawContext& dc) { circle(dc, 0, 1, 2, 8); },
         {"..8..", "..8..", "..8..", "88..."}},
        {"circle of radius 0", [](DrawContext& dc) { circle(dc, 2, 2, 0, 8); },
         {".....", ".....", "..8..", "....."}},
        {"huge circle through the corner", [](DrawContext& dc) { circle(dc, 0, 2000000000, 2000000000, 9); },
         {"99999", ".....", ".....", "....."}},
    };
    for (const DrawCase& c : cases) {
        Canvas canvas(5, 4);
        c.draw(canvas.dc);
        EXPECT_EQ(picture(*canvas.surface), c.expected) << c.name;
    }
}

TEST(Primitives, ClipRectangleLimitsDrawing) {
    Canvas canvas(5, 4);
    canvas.dc.clip = {1, 1, 3, 9};   // reaches past the bottom: the surface still bounds it
    fill_rect(canvas.dc, 0, 0, 5, 4, 1);
    // Row 0 is outside the clip, so the line leaves nothing.
    line(canvas.dc, 0, 0, 4, 0, 2);
    EXPECT_EQ(picture(*canvas.surface), (Picture{".....", ".11..", ".11..", ".11.."}));
    EXPECT_EQ(get_pixel(canvas.dc, 1, 3), 1);
    EXPECT_EQ(get_pixel(canvas.dc, 5, 0), -1);
    EXPECT_EQ(get_pixel(canvas.dc, 0, -1), -1);
}

TEST(Primitives, BlendLevelMixesAndHighLevelsAreOpaque) {
    Canvas canvas(2, 1);
    set_blend(canvas.dc, 128);
    set_pixel(canvas.dc, 0, 0, 0xFFFF);
    // Worked: at level 128, white over black halves each 5-6-5 field, 31 to 15, 63 to 31 and 31 to
    // 15, which packs to 0x7BEF.
    EXPECT_EQ(canvas.surface->row(0)[0], 0x7BEF);   // half of each field
    set_blend(canvas.dc, 253);
    set_pixel(canvas.dc, 1, 0, 0xF800);
    EXPECT_EQ(canvas.surface->row(0)[1], 0xF800);
}

TEST(Primitives, FloodFillStaysInTheRegion) {
    Surface* s = test::picture_surface({"..1..", ".1.1.", "1...1", ".1.1.", "..1.."});
    DrawContext dc;
    dc.target = s;
    flood_fill(dc, 2, 2, 5);
    // The fill is four-connected: from the centre it never reached (0, 1), which touches the
    // region only diagonally.
    EXPECT_EQ(picture(*s), (Picture{"..1..", ".151.", "15551", ".151.", "..1.."}));
    flood_fill(dc, 2, 2, 5);   // seed already of the fill colour
    flood_fill(dc, -1, 2, 3);  // outside
    flood_fill(dc, 0, 0, 2);   // the corner region only
    EXPECT_EQ(picture(*s), (Picture{"221..", "2151.", "15551", ".151.", "..1.."}));
    surface_release(s);
}

TEST(Primitives, FloodFillOfALargeMazeEnds) {
    Canvas canvas(400, 400);
    // Walls at odd x alternately leave row 399 and row 0 open, so the only path from (0, 0) to the
    // far side winds through every gap.
    for (int x = 1; x < 400; x += 2) line(canvas.dc, x, (x % 4 == 1) ? 0 : 1, x, (x % 4 == 1) ? 398 : 399, 1);
    flood_fill(canvas.dc, 0, 0, 2);
    EXPECT_EQ(canvas.surface->row(399)[0], 2);
    EXPECT_EQ(canvas.surface->row(0)[2], 2);
}

}  // namespace
}  // namespace zal::game
