// Frame masks for pixel-accurate collision: each frame drawn by the full
// renderer into a scratch surface, one bit per pixel that is not the colour
// key. Built on demand and dropped when the displayed shape changes.
#pragma once
#include "world/sprite.h"

namespace zal::world {

// The mask of a frame, built now if needed; null when the frame is out of range.
const FrameMask* frame_mask(Sprite& s, int frame);
void invalidate_masks(Sprite& s);
// Builds every frame's mask (when pixel collision is on).
void build_all_masks(Sprite& s);

}  // namespace zal::world
