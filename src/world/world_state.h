// The process-wide state of the game world: the sprites in creation order,
// the display list, the pending deletions, the rebuild flags, the border,
// gravity and friction, and the collision grid.
#pragma once
#include <cstdint>
#include <vector>

#include "world/collision_grid.h"
#include "world/sprite.h"

namespace zal::world {

struct WorldState {
    Sprite* head = nullptr;                 // creation order
    Sprite* tail = nullptr;
    std::vector<Sprite*> display;           // draw order, head first
    std::vector<uint32_t> pending;          // handles waiting for deletion
    bool display_flag = false, resort_flag = false, relight_flag = false;
    double gravity = 0, friction = 0;
    Rect border;
    double origin_x = 0, origin_y = 0;     // map origin
    bool border_set = false;               // setborder given since g_init
    double gravity_accumulator = 0;         // of the sprite being processed
    uint32_t last_gravity = 0, last_motion = 0;
    int last_result = 1;                    // result of the last collision or border call chain
    uint32_t stylus_holder = 0;
    int sprites_with_parent = 0;
    uint64_t calls_into_zal = 0;           // counts engine calls into ZAL code
    uint64_t step_stamp = 0;               // non-zero while a processing step walks the sprites           // spares destruction a walk for children
    CollisionGrid grid;
};

WorldState& world();

// Raises the flags a new sprite needs.
inline void raise_all_flags() {
    WorldState& w = world();
    w.display_flag = w.resort_flag = w.relight_flag = true;
}

}  // namespace zal::world
