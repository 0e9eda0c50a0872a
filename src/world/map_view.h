// The map view over the world: the back sprite tiled behind everything and
// its display-sized cache, layers that set display properties of groups of
// sprites, and map lighting (an ambient level plus sprites that emit light).
// The origin itself lives in WorldState.
#pragma once
#include <cstdint>
#include <vector>

#include "game/draw_context.h"
#include "world/sprite.h"

namespace zal::world {

struct Layer {
    int number = 0;
    int order = 0;
    int visible = 1;
    double auto_offset_x = 0, auto_offset_y = 0;
    double auto_scroll_x = 0, auto_scroll_y = 0;
};

struct MapView {
    int light_level = 0;              // ambient light 0..255; 0 = map lighting off
    bool iso = false;
    uint32_t back_sprite = 0;         // sprite handle, 0 = none
    Surface* back_cache = nullptr;
    bool back_dirty = false;
    std::vector<Layer> layers;        // creation order
};

MapView& map_view();

void map_view_reset();
void map_view_shut();

// Moves the origin on one axis, raising the flags a visible move needs.
void set_origin(double& axis, double value);

// Recomputes every listed sprite's computed light when the relight flag is
// set and map lighting is on.
void map_relight();
// The light level a sprite draws with: -1 while map lighting is off.
int sprite_light_level(const Sprite& s);

// Draws the back sprite (rebuilding its cache when dirty) onto dc.
void draw_back_sprite(game::DrawContext& dc);
// The render pass of the world: back sprite, then the sprites.
void render_world();

// Rebuilds the display list in iso display: the visible sprites in view,
// sorted by depth.
void iso_display_rebuild();

// Puts a sprite on a layer, taking the layer's settings when it exists.
void set_sprite_layer(Sprite& s, int layer);

}  // namespace zal::world
