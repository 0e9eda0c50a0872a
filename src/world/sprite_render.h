// Drawing sprites: the sprite pass over the display list and the sprite
// renderer that draws one sprite with all its settings.
#pragma once
#include "game/draw_context.h"
#include "world/sprite.h"

namespace zal::world {

// The sprite pass on the render target.
void render_sprites();
// Draws one frame of a sprite at (x, y) with its own settings; angle in
// radians. for_mask draws into a scratch surface at the sprite's own size.
void draw_sprite_frame(game::DrawContext& dc, Sprite& s, int x, int y, int frame, int alpha, int offset_x,
                       int offset_y, double angle, bool for_mask = false);

}  // namespace zal::world
