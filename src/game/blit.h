// Copies between surfaces, all honouring the source's colour key and
// clipped to the context's area. A source or destination rectangle whose
// corners are given right-to-left or bottom-to-top is drawn mirrored on
// that axis.
#pragma once
#include "game/draw_context.h"

namespace zal::game {

// The source rectangle at (x, y), unscaled.
void blit(DrawContext& dc, int x, int y, const Surface& source, Rect from);

// Where an unscaled blit of `from` (left <= right, top <= bottom) placed at
// x, y lands inside `area`: rows of n pixels from the target's (left, top)
// and the source's (source_x, source_y). False when nothing lands.
struct BlitSpan {
    int left = 0, top = 0, n = 0, rows = 0, source_x = 0, source_y = 0;
};
bool clip_blit(Rect area, int x, int y, const Surface& source, Rect from, BlitSpan& span);
// The source rectangle scaled into the destination rectangle.
void stretch_blit(DrawContext& dc, Rect to, const Surface& source, Rect from);
// The whole source turned by angle (radians, counter-clockwise as seen on
// the screen) about its middle, which lands on (cx, cy). A non-finite
// angle draws nothing.
void rotated_blit(DrawContext& dc, int cx, int cy, const Surface& source, float angle);

}  // namespace zal::game
