// The processing step of the world: every sprite's lifetime, animation,
// limits, timers, gravity, motion, AI message, collisions and border.
#pragma once
#include <cstdint>

namespace zal::world {

// One processing step at kit time `now` with the ticks already decided.
void update_sprites(uint32_t now, bool gravity_tick, bool motion_tick, double delta);
// The processing-step hook: rebuild flags, the ticks, the sprite walk.
void world_process(uint32_t clock);

}  // namespace zal::world
