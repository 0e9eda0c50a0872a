// The display list: the sprites drawn by the sprite pass, head first.
// Equal order keys keep insertion order; two sprites of order 0 draw in
// creation order.
#pragma once
#include "world/sprite.h"

namespace zal::world {

// The view rectangle in world coordinates (the display at the map origin).
Rect view_rect();
// Visible and with the drawn box meeting the view.
bool wants_display(const Sprite& s);
// Raises the relight and display-list flags when the sprite's membership
// no longer matches whether it wants to be drawn.
void note_display_change(const Sprite& s);
void display_insert(Sprite& s);
// Marks the sprite unlisted; the list drops it at the next compaction.
void display_remove(Sprite& s);
void display_compact();
// Boxes of origin-dependent sprites, then the list itself (rebuilt when the
// re-sort flag is set, else updated incrementally), then the proximity swap.
void display_update();

}  // namespace zal::world
