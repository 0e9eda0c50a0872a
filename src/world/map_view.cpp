/*
 * Holds the single MapView and the world-side work that depends on it: origin moves, map lighting,
 * the tiled back sprite and sprite layers. set_origin and set_sprite_layer raise WorldState's
 * display, relight and re-sort flags, and back_dirty. Later passes consume these: map_relight runs
 * only while relight_flag is set, and draw_back_sprite rebuilds its display-sized cache when it is
 * dirty, missing or of the wrong size. render_world draws the back sprite under the sprites.
 */
#include "world/map_view.h"

#include <algorithm>
#include <cmath>

#include "game/blit.h"
#include "game/full_renderer.h"
#include "game/game_context.h"
#include "game/primitives.h"
#include "world/display_list.h"
#include "world/sprite_render.h"
#include "world/sprite_store.h"
#include "world/world_state.h"

namespace zal::world {

MapView& map_view() {
    static MapView m;
    return m;
}

// Shutting down first releases the cache and drops the layers. The relight flag makes sprites
// recompute their light for the restored ambient level.
void map_view_reset() {
    map_view_shut();
    MapView& m = map_view();
    m.light_level = 0;
    m.iso = false;
    game::game().clear_colour = 0;
    world().relight_flag = true;
}

void map_view_shut() {
    MapView& m = map_view();
    game::surface_release(m.back_cache);
    m.back_cache = nullptr;
    m.back_sprite = 0;
    m.back_dirty = false;
    m.layers.clear();
}

void set_origin(double& axis, double value) {
    if (value == axis) return;
    const double old_whole = std::trunc(axis);
    axis = value;
    // A move within the same whole pixel shows nothing new.
    if (value != old_whole) {
        WorldState& w = world();
        w.display_flag = w.relight_flag = true;
        map_view().back_dirty = true;
    }
}

// ---- lighting -------------------------------------------------------------

namespace {

int centre_x(const Sprite& s) { return static_cast<int>(std::trunc(s.x + s.box_width / 2.0)); }
int centre_y(const Sprite& s) { return static_cast<int>(std::trunc(s.y + s.box_height / 2.0)); }

}  // namespace

// Every listed sprite starts from its own light if it emits one, otherwise from the ambient level.
// Each emitter that is visible, in view and has a positive radius then adds light to the other
// listed sprites within that radius, by Manhattan distance between centres, fading linearly to
// nothing at the radius. Example: radius 100, light 200, dx 10 and dy 15 give d = 25, a share of
// 0.75 and +150, clamped to 0..255.
void map_relight() {
    WorldState& w = world();
    const MapView& m = map_view();
    if (!w.relight_flag || m.light_level == 0) return;
    w.relight_flag = false;
    bool any_light = false;
    for (Sprite* s : w.display) {
        if (!s->listed) continue;
        // A light of -1 marks a sprite that emits nothing.
        if (s->light != -1) {
            s->computed_light = s->light;
            any_light = true;
            w.relight_flag = true;   // lights follow moving sprites at every pass
        } else {
            s->computed_light = m.light_level;
        }
    }
    if (!any_light) return;
    const Rect view = view_rect();
    for (Sprite* a : w.display) {
        if (!a->listed || a->light == -1 || !a->visible || a->light_radius <= 0) continue;
        const Rect& box = a->drawn_box;
        if (!(box.left < view.right && box.right >= view.left && box.top < view.bottom && box.bottom >= view.top))
            continue;
        const int ax = centre_x(*a), ay = centre_y(*a);
        for (Sprite* b : w.display) {
            if (b == a || !b->listed) continue;
            const int d = std::abs(ax - centre_x(*b)) + std::abs(ay - centre_y(*b));
            if (d > a->light_radius) continue;
            const float share = static_cast<float>(a->light_radius - d) / static_cast<float>(a->light_radius);
            b->computed_light = std::clamp(b->computed_light + static_cast<int>(share * static_cast<float>(a->light)), 0, 255);
        }
    }
}

// The level is inverted, so full light 255 draws as 0. A negative computed light, on a sprite not
// yet relit, falls back to the ambient level.
int sprite_light_level(const Sprite& s) {
    const int level = map_view().light_level;
    if (level == 0) return -1;
    const int computed = s.computed_light < 0 ? level : s.computed_light;
    return std::clamp(255 - computed, 0, 255);
}

// ---- back sprite ----------------------------------------------------------

namespace {

// Copies the sprite's draw settings into a request for one tile. A frame index in range picks the
// source rectangle, and an empty frame draws nothing. An index out of range leaves the request's
// source fields unchanged.
void draw_back_tile(game::DrawContext& dc, Sprite& s, Surface& surface, int x, int y) {
    game::RenderRequest q;
    q.surface = &surface;
    q.x = x;
    q.y = y;
    q.w = s.width;
    q.h = s.height;
    if (s.frame >= 0 && s.frame < static_cast<int>(s.frames.size())) {
        const Rect& f = s.frames[static_cast<size_t>(s.frame)];
        q.src_x = f.left;
        q.src_y = f.top;
        q.src_w = f.width();
        q.src_h = f.height();
        if (q.src_w == 0 || q.src_h == 0) return;
    }
    q.angle = s.angle;
    q.alpha = s.alpha;
    q.tint = s.tint;
    q.tint_level = s.tint_level;
    q.offset_x = s.offset_x;
    q.offset_y = s.offset_y;
    q.options_low = s.options;
    q.options_high = s.options_high;
    game::render(dc, q);
}

// back_dirty is cleared first. A tile of zero size therefore leaves an empty cache of key 0 that
// is not rebuilt until the sprite is marked dirty again or the display size changes. A failed
// allocation is retried at the next draw, because the cache is then null.
void rebuild_back_cache(Sprite& s, Surface& surface) {
    MapView& m = map_view();
    const game::GameContext& g = game::game();
    m.back_dirty = false;
    game::surface_release(m.back_cache);
    m.back_cache = game::surface_create(g.width, g.height);
    if (m.back_cache == nullptr) return;
    m.back_cache->key = 0;   // untiled parts let the clear colour show
    const int w = s.box_width, h = s.box_height;
    if (w <= 0 || h <= 0) return;
    // Example: a 320-pixel display with 48-pixel tiles needs ceil(6.67) = 7 columns. The loop
    // below draws columns 0..7, one more, for the scrolled offset.
    int columns = static_cast<int>(std::ceil(static_cast<float>(g.width) / static_cast<float>(w)));
    int rows = static_cast<int>(std::ceil(static_cast<float>(g.height) / static_cast<float>(h)));
    if (m.iso) {
        // Iso rows are half a tile high, so the count doubles. The extra rows and columns cover
        // the shifted edges.
        rows = (rows + 2) * 2;
        columns += 3;
    }
    const WorldState& world_state = world();
    const int ox = static_cast<int>(world_state.origin_x), oy = static_cast<int>(world_state.origin_y);
    // Example: origin 70 with 32-pixel tiles gives 2 * 32 - 70 = -6, so the first tile starts 6
    // pixels left of the screen's edge.
    const int base_x = static_cast<int>(world_state.origin_x / w) * w - ox;
    const int base_y = static_cast<int>(world_state.origin_y / h) * h - oy;
    // Tiles start up to one tile left of the screen's edge, so a scrolled
    // view needs one column more than the screen's width holds.
    const int last_column = m.iso ? columns - 1 : columns;
    game::DrawContext dc;
    dc.target = m.back_cache;
    for (int c = 0; c <= last_column; ++c)
        for (int r = -1; r <= rows; ++r) {
            int tx = c * w, ty = r * h;
            if (m.iso) {
                // Odd iso rows shift left by half a tile, columns start one tile to the left, and
                // rows start two half-rows up.
                tx = (c - 1) * w - ((r & 1) ? static_cast<int>(w * 0.5) : 0);
                ty = static_cast<int>(h * 0.5 * (r - 2));
            }
            draw_back_tile(dc, s, surface, base_x + tx, base_y + ty);
        }
}

}  // namespace

void draw_back_sprite(game::DrawContext& dc) {
    MapView& m = map_view();
    // A back-sprite handle that no longer finds a live sprite draws nothing.
    Sprite* s = sprite_from_handle(m.back_sprite);
    if (s == nullptr || dc.target == nullptr) return;
    Surface* surface = s->live_surface();
    if (surface == nullptr) return;
    const game::GameContext& g = game::game();
    if (m.back_dirty || m.back_cache == nullptr || m.back_cache->width != g.width || m.back_cache->height != g.height)
        rebuild_back_cache(*s, *surface);
    if (m.back_cache != nullptr) game::blit(dc, 0, 0, *m.back_cache, m.back_cache->bounds());
}

void render_world() {
    game::GameContext& g = game::game();
    if (g.target.target != nullptr && map_view().back_sprite != 0) draw_back_sprite(g.target);
    render_sprites();
}

// ---- layers ---------------------------------------------------------------

void set_sprite_layer(Sprite& s, int layer) {
    // The layer number is stored even when no such layer exists; only then are the sprite's other
    // settings left alone.
    s.layer = layer;
    const auto& layers = map_view().layers;
    auto it = std::find_if(layers.begin(), layers.end(), [&](const Layer& l) { return l.number == layer; });
    if (it == layers.end()) return;
    const bool order_changed = s.order != it->order;
    s.order = it->order;
    s.visible = it->visible;
    s.auto_offset_x = it->auto_offset_x;
    s.auto_offset_y = it->auto_offset_y;
    s.auto_scroll_x = it->auto_scroll_x;
    s.auto_scroll_y = it->auto_scroll_y;
    WorldState& w = world();
    // A new order key needs the re-sort, because an incremental update keeps each listed sprite's
    // place.
    if (order_changed) w.relight_flag = w.display_flag = w.resort_flag = true;
    note_display_change(s);
}

}  // namespace zal::world
