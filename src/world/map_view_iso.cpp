/*
 * Rebuilds the world display list for an isometric view. It clears the listed mark on every old
 * entry, then lists each sprite that wants display in chain order with a depth key. Finally it
 * sorts sprites and keys together by ascending key.
 */
#include <cmath>
#include <utility>
#include <vector>

#include "world/display_list.h"
#include "world/map_view.h"
#include "world/world_state.h"

namespace zal::world {

void iso_display_rebuild() {
    WorldState& w = world();
    for (Sprite* s : w.display) s->listed = false;
    w.display.clear();
    std::vector<int> keys;
    const int origin_y = static_cast<int>(w.origin_y);
    for (Sprite* s = w.head; s != nullptr; s = s->next) {
        if (!wants_display(*s)) continue;
        w.display.push_back(s);
        s->listed = true;
        // Depth comes from the foot of the collision box; ordered sprites
        // draw after every depth-sorted one.
        keys.push_back(s->order <= 0 ? s->collision_box.top - origin_y : s->order * 1000 + 4096);
    }
    // Pairwise exchange sort. Each swap moves a key and its sprite together, so the two arrays
    // stay aligned.
    for (size_t a = 0; a < keys.size(); ++a)
        for (size_t b = a + 1; b < keys.size(); ++b)
            if (keys[a] > keys[b]) {
                std::swap(keys[a], keys[b]);
                std::swap(w.display[a], w.display[b]);
            }
}

}  // namespace zal::world
