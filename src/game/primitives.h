// Drawing primitives of the display kit, all clipped to the context's area.
#pragma once
#include <cstdint>

#include "game/draw_context.h"

namespace zal::game {

void clear(DrawContext& dc, uint16_t colour);                     // whole target, ignores clip and blend
void set_pixel(DrawContext& dc, int x, int y, uint16_t colour);
// -1 when (x, y) lies outside the target.
int32_t get_pixel(const DrawContext& dc, int x, int y);
void line(DrawContext& dc, int x1, int y1, int x2, int y2, uint16_t colour);   // both ends drawn
void circle(DrawContext& dc, int cx, int cy, int radius, uint16_t colour);      // outline
// The rectangle between the two corners, the far row and column excluded.
void fill_rect(DrawContext& dc, int x1, int y1, int x2, int y2, uint16_t colour);
void draw_rect(DrawContext& dc, int x1, int y1, int x2, int y2, uint16_t colour);
// Scanline seed fill of the 4-connected region of the seed's colour within
// the target, with a fixed stack of 10000 segments (segments beyond it are
// dropped). Nothing happens when the seed already has the fill colour.
void flood_fill(DrawContext& dc, int x, int y, uint16_t colour);

}  // namespace zal::game
