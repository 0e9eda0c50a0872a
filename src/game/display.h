// The game display on the device screen: the back buffer, scenes and
// presenting.
#pragma once
#include "game/rect.h"

namespace zal::game {

// Makes the back buffer the render target.
void begin_scene();
// Copies the back buffer, whole or the rectangle, to the device screen.
void end_scene(const Rect* rect = nullptr);

}  // namespace zal::game
