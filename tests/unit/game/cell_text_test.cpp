#include <gtest/gtest.h>

#include "game/cell_text.h"
#include "kit_test_support.h"

namespace zal::game {
namespace {

using test::Canvas;

// Glyph 'A' is a 2 x 2 block in its top-left corner; glyph 'B' fills the top row.
std::vector<uint8_t> fixture_glyphs() {
    std::vector<uint8_t> g(256 * 16, 0);
    g['A' * 16] = g['A' * 16 + 1] = 0xC0;
    g['B' * 16] = 0xFF;
    return g;
}

int first_set_column(const Surface& s, int row) {
    for (int x = 0; x < s.width; ++x)
        if (s.row(row)[x] != 0) return x;
    return -1;
}

TEST(CellText, AlignmentPlacesTheFirstGlyph) {
    struct Case { int align, x; int expected; };
    const Case cases[] = {{0, 5, 5}, {1, 5, 0}, {2, 5, 75}, {3, 5, 151}, {7, 5, 0}};
    for (const Case& c : cases) {
        Canvas canvas(240, 16);
        draw_cell_text(canvas.dc, fixture_glyphs(), u"AAAAAAAAAA", c.align, c.x, 0, 3, 8);
        EXPECT_EQ(first_set_column(*canvas.surface, 0), c.expected) << "alignment " << c.align;
    }
}

TEST(CellText, GlyphsAreClippedAndMissingDataDrawsNothing) {
    Canvas canvas(4, 4);
    draw_cell_text(canvas.dc, fixture_glyphs(), u"A", 0, 3, 3, 5, 8);
    draw_cell_text(canvas.dc, fixture_glyphs(), u"A", 0, -1, -1, 6, 8);
    EXPECT_EQ(test::picture(*canvas.surface), (std::vector<std::string>{"6...", "....", "....", "...5"}));
    std::vector<uint8_t> short_font(16 * 'A', 0xFF);   // ends before glyph 'A'
    Canvas blank(4, 4);
    draw_cell_text(blank.dc, short_font, u"A", 0, 0, 0, 5, 8);
    draw_cell_text(blank.dc, {}, u"B", 0, 0, 0, 5, 8);
    EXPECT_EQ(first_set_column(*blank.surface, 0), -1);
}

TEST(CellText, WrappedTextMeasuresBreaksAndTabs) {
    CellFont font;
    font.glyphs = fixture_glyphs();
    Canvas canvas(40, 64);
    // Three 2-cell words in a 40-pixel line: the third wraps.
    EXPECT_EQ(draw_cell_text_wrapped(canvas.dc, font, u"AB AB AB", {0, 0, 40, -2}, 1, true), 32);
    EXPECT_EQ(first_set_column(*canvas.surface, 0), -1);   // measuring draws nothing
    EXPECT_EQ(draw_cell_text_wrapped(canvas.dc, font, u"AB AB AB", {0, 0, 40, -1}, 1, true), 32);
    EXPECT_EQ(canvas.surface->row(16)[0], 1);             // the wrapped word
    // Without wrap the blank stays in the word and a line feed breaks.
    EXPECT_EQ(draw_cell_text_wrapped(canvas.dc, font, u"AB AB AB\nA", {0, 0, 40, -2}, 1, false), 32);
    // A tab advances two cells.
    Canvas tabs(64, 16);
    draw_cell_text_wrapped(tabs.dc, font, u"A\tA", {0, 0, 64, -1}, 2, true);
    EXPECT_EQ(tabs.surface->row(0)[24], 2);
    EXPECT_EQ(tabs.surface->row(0)[8], 0);
    // A word wider than the line stops the text.
    EXPECT_EQ(draw_cell_text_wrapped(canvas.dc, font, u"AAAAAAAAAA", {0, 0, 40, -2}, 1, true), 16);
}

}  // namespace
}  // namespace zal::game
