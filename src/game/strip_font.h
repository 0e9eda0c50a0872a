// Strip fonts: every glyph of a system face rendered once, side by side,
// into one surface whose background is the colour key; drawing text is then
// one keyed blit per character.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/draw_context.h"

namespace zal::game {

struct StripGlyph {
    int32_t x = 0;       // left edge in the strip
    int32_t width = 0;   // advance
};

struct StripFont {
    int32_t line_top = 0;            // top of the current line of wrapped text
    Surface* strip = nullptr;
    std::vector<StripGlyph> glyphs;  // codes 0 .. count - 1 at creation
    int32_t height = 0;              // line height
    int32_t spacing = 0;             // room after each glyph for overhanging pixels
    int32_t tab_spaces = 3;          // a tab advances this many blank widths
    uint32_t handle = 0;
};

struct StripFontRequest {
    std::string face;
    int points = 0;
    uint32_t text_colour = 0;        // red | green << 8 | blue << 16
    int style = 0;                   // 1 bold, 2 italic, 4 underline, 8 strike-out
    uint32_t key = 0xFF00FF;         // background, the strip's colour key
};

// Number of codes fonts made from now on receive (255 at start, 0..65536).
int strip_glyph_count();
void set_strip_glyph_count(int count);

// Null only when the font or its strip cannot be allocated.
StripFont* strip_font_create(const StripFontRequest& request);
void strip_font_release(StripFont* font);
StripFont* strip_font_from_handle(uint32_t handle);

// A code not below the glyph count (or missing from the font) draws as code 0.
int strip_text_width(const StripFont& font, std::u16string_view text);
void draw_strip_text(DrawContext& dc, const StripFont& font, std::u16string_view text, int x, int y);
// Word-wrapped text inside box (bottom -1: no limit), the clip narrowed to
// the box meanwhile. Stops where a word fits on no line or the next line
// would pass the bottom. Returns the top of the last line, also left in
// font.line_top. The layout of g_drawtextex, for any caller drawing text
// into a surface of its own.
int draw_strip_text_wrapped(DrawContext& dc, StripFont& font, std::u16string_view text, Rect box, bool wrap);

}  // namespace zal::game
