// The work on particles: a processing pass over a group, the render pass
// that draws a group through the sprite renderer, and clearing a group.
#pragma once
#include <cstdint>

namespace zal::world {

void process_particles(int32_t group, uint32_t now);
void render_particles(int32_t group);
void clear_particles(int32_t group);
// Number of live particles of the group.
int count_particles(int32_t group);

}  // namespace zal::world
