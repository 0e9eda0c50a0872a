// The drawn box and the collision box of a sprite, and the choice between
// a plain keyed copy and the full renderer.
#pragma once
#include "world/sprite.h"

namespace zal::world {

// Recomputes the boxes (children too) and the grid membership.
void compute_boxes(Sprite& s);
// Sets the full-render flag.
void compute_full_render(Sprite& s);
// After a change of position: boxes, then the display-list flags.
void after_move(Sprite& s);
// The parent's option word decides screen fixing for a child.
uint32_t fixing_options(const Sprite& s);

}  // namespace zal::world
