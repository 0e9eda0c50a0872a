// Cell-font text of the display kit: 8 x 16 glyphs, 16 bytes each, one
// byte a row from the top, bit 7 the leftmost pixel; set bits are drawn in
// the colour, clear bits left alone.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "game/draw_context.h"

namespace zal::game {

struct CellFont {
    std::vector<uint8_t> glyphs;   // empty when the file could not be read
    int cell_width = 8;
    int cell_height = 16;
    uint32_t handle = 0;
};

// Alignment: 0 at x; 2 centred on the target; 3 right-aligned; others at 0.
void draw_cell_text(DrawContext& dc, const std::vector<uint8_t>& glyphs, const std::u16string& text, int align,
                    int x, int y, uint16_t colour, int cell_width);

// Wrapped text in the rectangle (bottom -1: no limit, -2: measure only);
// the bottom of the last line.
int draw_cell_text_wrapped(DrawContext& dc, const CellFont& font, const std::u16string& text, Rect box,
                           uint16_t colour, bool wrap);

// Cell fonts held by programs, by the arena address of a token block.
CellFont* cell_font_create(const std::string& path, int cell_width, int cell_height);
void cell_font_release(CellFont* font);
CellFont* cell_font_from_handle(uint32_t handle);
// The font of the frame-rate overlay and of font argument 0.
CellFont& builtin_cell_font();

}  // namespace zal::game
