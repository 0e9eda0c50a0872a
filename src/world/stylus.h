// The stylus on the game display: a stylus message of the game window goes
// to the topmost drawn sprite under the point, and the sprite that held the
// stylus before hears (message 1026) that it no longer does.
#pragma once
#include <cstdint>

namespace zal::world {

// A stylus message (0x200 to 0x209) with its point as the window gives it
// (x in the low word, y in the high word, both signed).
void route_stylus(uint32_t message, uint32_t point);

}  // namespace zal::world
