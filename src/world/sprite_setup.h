// Steps shared by the sprite creators and setters.
#pragma once
#include <string>

#include "world/sprite.h"

namespace zal::world {

// A new sprite with its defaults, appended and announced to the rebuild flags.
Sprite* new_sprite_record();
// Image setup: the surface cut into frames, masks, message 1, boxes. The
// sprite may be gone afterwards (its procedure ran).
void setup_image(uint32_t sprite, Surface* surface, bool owned, int32_t key, int frames, int period, double procedure,
                 bool announce);
// After a change of shape: boxes, masks, full-render flag.
void reshape(Sprite& s);
void set_position(Sprite& s, double x, double y);
void set_id(Sprite& s, const std::string& id);
void set_collide(Sprite& s, const std::string& list);
void set_parent(Sprite& child, uint32_t parent);
// The world's part of the game display's lifecycle.
void install_world_hooks();

}  // namespace zal::world
