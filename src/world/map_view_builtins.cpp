// The built-ins of the map view, by registry name.
#include <algorithm>
#include <cmath>

#include "game/game_context.h"
#include "game/primitives.h"
#include "registry/builtin_bind.h"
#include "world/boxes.h"
#include "world/display_list.h"
#include "world/map_view.h"
#include "world/world_args.h"
#include "world/world_state.h"

namespace zal::world {

namespace {

// Going through set_origin raises the display, relight and back-cache flags that a visible move
// needs.
void bi_setoriginx(Node*) {
    ArgCells a(1);
    set_origin(world().origin_x, arg_num(a[0]));
}
void bi_setoriginy(Node*) {
    ArgCells a(1);
    set_origin(world().origin_y, arg_num(a[0]));
}
void bi_originx(Node*) { push_number(world().origin_x); }
void bi_originy(Node*) { push_number(world().origin_y); }

void bi_setmaplight(Node*) {
    ArgCells a(1);
    // Levels beyond 0..255 would turn the drawn light level negative.
    map_view().light_level = std::clamp(arg_int(a[0]), 0, 255);
    // New computed lights follow at the next map_relight; a level of 0 turns map lighting off, and
    // map_relight then returns at once.
    world().relight_flag = true;
}

void bi_setmapcolor(Node*) {
    ArgCells a(1);
    game::game().clear_colour = game::arg_colour(a[0]);
}
void bi_mapcolor(Node*) { push_number(game::game().clear_colour); }

void bi_setbacksprite(Node*) {
    ArgCells a(1);
    Sprite* s = arg_sprite(a[0]);
    MapView& m = map_view();
    // A missing sprite stores 0, which turns the back sprite off.
    m.back_sprite = s != nullptr ? s->handle : 0;
    // Marking the cache dirty rebuilds it from the new sprite's image.
    m.back_dirty = true;
}

void bi_drawbacksprite(Node*) { draw_back_sprite(game::game().target); }

void bi_setisodisplay(Node*) {
    ArgCells a(1);
    map_view().iso = arg_int(a[0]) != 0;
    // With iso on, the next display_update rebuilds the list in iso depth order.
    world().display_flag = true;
}

// Steps a texture offset and wraps it into 0..size.
int wrap_offset(int offset, int step, int size) {
    // A step of 0 leaves the offset untouched, even when it lies outside the range. Example:
    // offset 30, step 5, size 32 gives 35 and then 3; offset 0 with step -4 gives 28. A size of 0
    // or less steps the offset without wrapping.
    if (step == 0) return offset;
    offset += step;
    if (size <= 0) return offset;
    while (offset > size) offset -= size;
    while (offset < 0) offset += size;
    return offset;
}

// Arguments: layer number, order, y step, x step, texture x and y steps, visible, auto offsets x
// and y, auto scrolls x and y. A missing layer is created with the given number.
void bi_setlayer(Node*) {
    ArgCells a(11);
    WorldState& w = world();
    // Pending display changes are applied first, so note_display_change below compares against
    // up-to-date membership.
    if (w.display_flag) display_update();
    const int number = arg_int(a[0]);
    auto& layers = map_view().layers;
    auto it = std::find_if(layers.begin(), layers.end(), [&](const Layer& l) { return l.number == number; });
    if (it == layers.end()) {
        layers.push_back({});
        it = layers.end() - 1;
        it->number = number;
    }
    Layer& l = *it;
    l.order = arg_int(a[1]);
    l.visible = arg_int(a[6]);
    l.auto_offset_x = arg_num(a[7]);
    l.auto_offset_y = arg_num(a[8]);
    l.auto_scroll_x = arg_num(a[9]);
    l.auto_scroll_y = arg_num(a[10]);
    const int y_step = arg_int(a[2]), x_step = arg_int(a[3]);
    const int texture_x_step = arg_int(a[4]), texture_y_step = arg_int(a[5]);
    bool order_set = false;
    for (Sprite* s = w.tail; s != nullptr; s = s->previous) {
        if (s->destroyed || s->layer != number) continue;
        // An order of 0 leaves each sprite's own order key.
        if (l.order != 0) {
            s->order = l.order;
            order_set = true;
        }
        s->x += x_step;
        s->y += y_step;
        // The texture offset wraps within the sprite's box size.
        s->offset_x = wrap_offset(s->offset_x, texture_x_step, s->box_width);
        s->offset_y = wrap_offset(s->offset_y, texture_y_step, s->box_height);
        s->visible = l.visible;
        s->auto_offset_x = l.auto_offset_x;
        s->auto_offset_y = l.auto_offset_y;
        s->auto_scroll_x = l.auto_scroll_x;
        s->auto_scroll_y = l.auto_scroll_y;
        if (x_step != 0 || y_step != 0) after_move(*s);
        note_display_change(*s);
    }
    // Changed order keys, and auto-scrolling sprites whose boxes follow the origin, need the full
    // re-sort rather than the incremental update.
    if (order_set || l.auto_scroll_x != 0 || l.auto_scroll_y != 0) w.display_flag = w.resort_flag = true;
}

// Draws grid lines over the display, aligned to the origin like the back sprite's tiles. In iso
// mode each cell becomes a diamond with its top corner at the cell's corner, and two extra rows
// and columns cover diamonds cut by the edges. A cell size of zero or less draws nothing.
void bi_drawgrid(Node*) {
    ArgCells a(4);
    game::GameContext& g = game::game();
    if (g.target.target == nullptr) return;
    const int w = arg_int(a[0]), h = arg_int(a[1]);
    const uint16_t colour = game::arg_colour(a[2]);
    const bool iso = arg_int(a[3]) != 0;
    if (w <= 0 || h <= 0) return;
    const WorldState& ws = world();
    const int W = g.width, H = g.height;
    const int columns = W / w, rows = H / h;
    // Example: origin 70 with a 32-pixel cell puts the first line at -6.
    const int base_x = static_cast<int>(ws.origin_x / w) * w - static_cast<int>(ws.origin_x);
    const int base_y = static_cast<int>(ws.origin_y / h) * h - static_cast<int>(ws.origin_y);
    game::DrawContext& dc = g.target;
    if (!iso) {
        for (int r = 0; r <= rows; ++r) game::line(dc, 0, base_y + r * h, W, base_y + r * h, colour);
        for (int c = 0; c <= columns; ++c) game::line(dc, base_x + c * w, 0, base_x + c * w, H, colour);
        return;
    }
    const int hw = static_cast<int>(w * 0.5), hh = static_cast<int>(h * 0.5);
    for (int c = 0; c <= columns + 2; ++c)
        for (int r = 0; r <= rows + 2; ++r) {
            const int bx = c * w + base_x, by = r * h + base_y;
            // These lines run from the top corner to the right, bottom and left corners and back,
            // each half a cell across and down.
            game::line(dc, bx, by, bx + hw, by + hh, colour);
            game::line(dc, bx + hw, by + hh, bx, by + h, colour);
            game::line(dc, bx, by + h, bx - hw, by + hh, colour);
            game::line(dc, bx - hw, by + hh, bx, by, colour);
        }
}

}  // namespace

}  // namespace zal::world

namespace zal {

// The table ends with a null pair.
const BuiltinBinding* map_builtin_bindings() {
    using namespace world;
    static const BuiltinBinding list[] = {
        {"setoriginx", bi_setoriginx},
        {"setoriginy", bi_setoriginy},
        {"originx", bi_originx},
        {"originy", bi_originy},
        {"setmaplight", bi_setmaplight},
        {"setmapcolor", bi_setmapcolor},
        {"mapcolor", bi_mapcolor},
        {"setbacksprite", bi_setbacksprite},
        {"drawbacksprite", bi_drawbacksprite},
        {"setisodisplay", bi_setisodisplay},
        {"setlayer", bi_setlayer},
        {"drawgrid", bi_drawgrid},
        {nullptr, nullptr},
    };
    return list;
}

}  // namespace zal
