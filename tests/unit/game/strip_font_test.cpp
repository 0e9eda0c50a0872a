/*
 * Checks fonts that are rendered into a single strip surface, and the text drawing that reads from
 * them. FontHolder ties a font's lifetime to a scope. The tests cover the strip layout and its
 * two-colour pixels, wrapped text that stays in its box and restores the context's clip, and
 * far-off positions and a glyphless font that draw nothing.
 */
#include <gtest/gtest.h>

#include "game/strip_font.h"
#include "kit_test_support.h"
#include "platform/screen.h"

namespace zal::game {
namespace {

using test::Canvas;

// Creates the font from the request and releases it when the holder leaves scope, also when an
// ASSERT returns early.
struct FontHolder {
    StripFont* font;
    explicit FontHolder(const StripFontRequest& r) : font(strip_font_create(r)) {}
    ~FontHolder() { strip_font_release(font); }
};

StripFontRequest dejavu(int style = 0) {
    StripFontRequest r;
    r.face = "DejaVu Sans";
    r.points = 12;
    r.text_colour = 0xFFFFFF;
    r.style = style;
    return r;
}

TEST(StripFont, GlyphsSideBySideWithOnlyKeyAndTextColour) {
    for (int style : {0, 1, 2, 4 | 8}) {
        FontHolder h(dejavu(style));
        ASSERT_NE(h.font, nullptr);
        const StripFont& f = *h.font;
        ASSERT_EQ(f.glyphs.size(), 255u);
        EXPECT_EQ(f.spacing, f.height);
        // Glyphs are packed left to right with spacing + 1 empty columns after each one. A glyph
        // at x 10 with width 6 and spacing 19 puts the next glyph at 36.
        for (size_t c = 1; c < f.glyphs.size(); ++c)
            EXPECT_EQ(f.glyphs[c].x, f.glyphs[c - 1].x + f.glyphs[c - 1].width + f.spacing + 1);
        EXPECT_EQ(f.strip->width % 2, 0);
        EXPECT_EQ(f.strip->key, 0xF81F);
        // Not antialiased: no glyph edge is blended with the key colour.
        int lit = 0;
        for (int y = 0; y < f.strip->height; ++y)
            for (int x = 0; x < f.strip->width; ++x) {
                uint16_t p = f.strip->row(y)[x];
                // The text colour 0xFFFFFF arrives as 0xFFFF in the 16-bit strip. Any value other
                // than that or the key would be a blended edge.
                EXPECT_TRUE(p == 0xF81F || p == 0xFFFF) << "style " << style << " at " << x << "," << y;
                lit += p == 0xFFFF;
                // Returns from the whole test at the first stray pixel, so one bad strip reports
                // one failure rather than one per pixel.
                if (p != 0xF81F && p != 0xFFFF) return;
            }
        // More than 1000 lit pixels shows that glyphs were actually drawn and the strip is not
        // only key.
        EXPECT_GT(lit, 1000) << "style " << style;
    }
}

TEST(StripFont, WrappedTextKeepsTheClipAndStaysInTheBox) {
    FontHolder h(dejavu());
    Canvas c(120, 80);
    c.dc.clip = {0, 0, 100, 70};
    // The box runs from left 10 and top 5 to right 70 and bottom 50, which is 60 by 45 pixels,
    // inside a clip smaller than the canvas.
    const Rect box{10, 5, 70, 50};
    int top = draw_strip_text_wrapped(c.dc, *h.font, u"one two three four five six seven", box, true);
    // The returned top equals the line_top that the font keeps.
    EXPECT_EQ(top, h.font->line_top);
    EXPECT_EQ(c.dc.clip.right, 100);
    EXPECT_EQ(c.dc.clip.bottom, 70);
    int inside = 0;
    for (int y = 0; y < c.surface->height; ++y)
        for (int x = 0; x < c.surface->width; ++x) {
            // Zero is the untouched canvas, so every other pixel is ink and must lie inside the
            // box.
            if (c.surface->row(y)[x] == 0) continue;
            EXPECT_TRUE(box.contains(x, y)) << x << "," << y;
            ++inside;
        }
    EXPECT_GT(inside, 100);
    // Two lines fit under 45 pixels with a line height of 19; the third would pass the bottom.
    EXPECT_EQ(top, 5 + 2 * h.font->height);
}

TEST(StripFont, FarAwayTextAndEmptyFontDrawNothing) {
    FontHolder h(dejavu());
    Canvas c(8, 8);
    // Positions at the ends of the int range must not wrap onto the 8x8 canvas. The wrapped call
    // gets a box whose bottom lies above its top.
    draw_strip_text(c.dc, *h.font, u"far", INT32_MAX - 2, INT32_MIN);
    draw_strip_text_wrapped(c.dc, *h.font, u"far away", {INT32_MAX - 5, INT32_MAX - 5, INT32_MAX, -1}, true);
    // The glyph count of 0 applies to the font created next. It is set back to 255 straight after,
    // so later fonts are full.
    set_strip_glyph_count(0);
    FontHolder empty(dejavu());
    set_strip_glyph_count(255);
    ASSERT_NE(empty.font, nullptr);
    draw_strip_text(c.dc, *empty.font, u"abc", 0, 0);
    EXPECT_EQ(strip_text_width(*empty.font, u"abc"), 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(c.surface->row(y)[x], 0);
}

}  // namespace
}  // namespace zal::game
