#include "world/stylus.h"

#include <vector>

#include "game/game_context.h"
#include "world/callbacks.h"
#include "world/collision.h"
#include "world/sprite_store.h"
#include "world/world_state.h"

namespace zal::world {

namespace {

// The window's point in display coordinates: turned by the display's
// orientation, then moved by the map origin.
void display_point(int x, int y, int& dx, int& dy) {
    const game::GameContext& g = game::game();
    switch (g.orientation) {
        case 1: dx = g.width - 1 - y, dy = x; break;
        case 2: dx = g.width - 1 - x, dy = g.height - 1 - y; break;
        case 3: dx = y, dy = g.height - 1 - x; break;
        default: dx = x, dy = y; break;
    }
    dx += static_cast<int>(world().origin_x);
    dy += static_cast<int>(world().origin_y);
}

}  // namespace

void route_stylus(uint32_t message, uint32_t point) {
    // Sprite-relative points use the point as the window gives it.
    const int x = static_cast<int16_t>(point & 0xFFFF), y = static_cast<int16_t>(point >> 16);
    int dx, dy;
    display_point(x, y, dx, dy);
    std::vector<uint32_t> under;
    sprites_at({dx, dy, dx, dy}, true, true, under);
    const uint32_t target = under.empty() ? 0 : under.back();
    if (const Sprite* s = sprite_from_handle(target))
        call_sprite(target, message, x - static_cast<int>(s->x), y - static_cast<int>(s->y));
    const uint32_t holder = world().stylus_holder;
    if (holder != target)
        if (const Sprite* h = sprite_from_handle(holder))
            call_sprite(holder, kStylusLost, x - static_cast<int>(h->x), y - static_cast<int>(h->y));
    // Either call may have deleted the sprite under the stylus.
    const Sprite* t = sprite_from_handle(target);
    world().stylus_holder = t != nullptr && !t->pending_delete ? target : 0;
}

}  // namespace zal::world
