// Contacts between sprites and with static rectangles, their reports to
// ZAL code (T_COLLIDE%, S_COLLIDE%, message 1025) and their resolution
// (block, push, bounce, slide). Every routine takes handles: a report may
// run ZAL code that deletes or moves either sprite.
#pragma once
#include <cstdint>
#include <vector>

#include "world/sprite.h"

namespace zal::world {

struct Contact {
    uint32_t partner = 0;      // 0 for a static rectangle
    int x = 0, y = 0;          // contact point relative to the partner
    Rect rect;                 // static rectangle
};

// The sprite's collision box moved to (x, y).
Rect test_rect_at(const Sprite& s, int x, int y);
// Contacts of the sprite with a test rectangle, in grid order.
void contacts_in(Sprite& s, const Rect& test, bool first_only, std::vector<Contact>& out);
// The blocked-move test of gravity.
bool move_blocked(uint32_t sprite, int x, int y);
// Collision handling of the per-sprite update from start (sx, sy).
void handle_collisions(uint32_t sprite, int sx, int sy);
// Reports a contact with the border edge rectangle; the call chain's result.
int report_border(uint32_t sprite, const Rect& edge);
// Elastic response on an axis (1 horizontal, 2 vertical, 3 both); partner
// may be null. Without turn the speeds are damped and scaled but keep their
// direction (after a two-body exchange).
void elastic_response(Sprite& s, Sprite* partner, int axis, bool turn = true);
// Point queries over creation order (flag 0, visible sprites) or the display list.
void sprites_at(const Rect& area, bool point, bool displayed, std::vector<uint32_t>& out);

}  // namespace zal::world
