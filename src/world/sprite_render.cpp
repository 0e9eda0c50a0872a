/*
 * Draws sprites in display-list order. render_sprites turns each listed sprite's world position
 * into a screen position, subtracting the world origin unless the sprite is screen-fixed or uses
 * its own auto-scroll factors. It uses a plain blit of the current frame when no full rendering,
 * decoration or map lighting is needed. Otherwise draw_sprite_frame handles parent clipping,
 * lighting and tiling, and full_render_call packs each placement with the sprite's settings into
 * one renderer request. The draw context's clip and blend are restored after each sprite, so one
 * sprite's settings never reach the next.
 */
#include "world/sprite_render.h"

#include "game/blit.h"
#include "game/full_renderer.h"
#include "game/game_context.h"
#include "game/primitives.h"
#include "world/boxes.h"
#include "world/map_view.h"
#include "world/sprite_store.h"
#include "world/world_state.h"

namespace zal::world {

namespace {

void full_render_call(game::DrawContext& dc, Sprite& s, Surface& surface, int x, int y, int frame, int alpha,
                      int offset_x, int offset_y, double angle, int light) {
    game::RenderRequest q;
    q.surface = &surface;
    q.x = x;
    q.y = y;
    q.w = s.width;
    q.h = s.height;
    // Without a valid frame index the request keeps its default source rectangle; a frame
    // rectangle with zero width or height draws nothing at all.
    if (frame >= 0 && frame < static_cast<int>(s.frames.size())) {
        const Rect& f = s.frames[static_cast<size_t>(frame)];
        q.src_x = f.left;
        q.src_y = f.top;
        q.src_w = f.width();
        q.src_h = f.height();
        if (q.src_w == 0 || q.src_h == 0) return;
    }
    q.angle = angle;
    q.alpha = alpha;
    q.tint = s.tint;
    q.tint_level = s.tint_level;
    q.light = light;
    q.offset_x = offset_x;
    q.offset_y = offset_y;
    q.clip = s.clip;
    q.options_low = s.options;
    q.options_high = s.options_high;
    game::render(dc, q);
}

}  // namespace

void draw_sprite_frame(game::DrawContext& dc, Sprite& s, int x, int y, int frame, int alpha, int offset_x,
                       int offset_y, double angle, bool for_mask) {
    const Rect saved_clip = dc.clip;
    // The clip narrows to the parent's drawn box only when drawing to the screen; a mask pass
    // keeps the scratch surface's clip and uses light -1 so masks are not shaded.
    if ((s.options_high & kClipToParent) && s.parent != 0 && !for_mask)
        if (Sprite* p = sprite_from_handle(s.parent)) dc.clip = p->drawn_box;
    const int light = for_mask ? -1 : sprite_light_level(s);
    Surface* surface = s.live_surface();
    if (surface == nullptr) {
        const int saved_blend = dc.blend;
        // A sprite with no live image is drawn as a box filled with its colour; alpha 0..254
        // blends it, any other value draws it opaque, and the previous blend is put back
        // afterwards.
        if (alpha >= 0 && alpha <= 254) game::set_blend(dc, alpha);
        game::fill_rect(dc, x, y, x + s.box_width, y + s.box_height, static_cast<uint16_t>(s.colour));
        dc.blend = saved_blend;
    } else if (s.tiles_x == 0 && s.tiles_y == 0) {
        full_render_call(dc, s, *surface, x, y, frame, alpha, offset_x, offset_y, angle, light);
    } else if (s.tiles_x != 0 && s.tiles_y != 0) {
        for (int c = 0; c < s.tiles_x; ++c)
            for (int r = 0; r < s.tiles_y; ++r) {
                int tx = x + c * s.box_width, ty = y + r * s.box_height;
                // Isometric tiles start one column and two rows up, shift odd rows left by half a
                // tile and step rows by half the tile height: a 64x32 box at c=0, r=1 lands at
                // x-96, y-16.
                if (s.options_high & kIsoTiling) {
                    tx = x + (c - 1) * s.box_width - ((r & 1) ? static_cast<int>(s.box_width * 0.5) : 0);
                    ty = y + static_cast<int>(s.box_height * 0.5 * (r - 2));
                }
                full_render_call(dc, s, *surface, tx, ty, frame, alpha, offset_x, offset_y, angle, light);
            }
    }
    dc.clip = saved_clip;
}

void render_sprites() {
    game::GameContext& g = game::game();
    WorldState& w = world();
    if (g.target.target == nullptr) return;
    game::DrawContext& dc = g.target;
    const int ox = static_cast<int>(w.origin_x), oy = static_cast<int>(w.origin_y);
    const Surface* checked = nullptr;   // the last surface found live, and its handle
    uint32_t checked_handle = 0;
    const size_t count = w.display.size();
    for (size_t i = 0; i < count; ++i) {
        Sprite* s = w.display[i];
        // The record two entries ahead is prefetched so its leading fields are already cached when
        // the loop reaches it.
        if (i + 2 < count) w.display[i + 2]->prefetch();
        if (!s->listed) continue;
        int px = static_cast<int>(s->x), py = static_cast<int>(s->y);
        if (s->auto_scroll_x != 0 || s->auto_scroll_y != 0) {
            // Nonzero auto-scroll factors replace the screen-fixed test: factor 0.5 with origin_x
            // 200 moves the sprite 100 pixels left instead of 200.
            if (s->auto_scroll_x != 0) px -= static_cast<int>(s->auto_scroll_x * w.origin_x);
            if (s->auto_scroll_y != 0) py -= static_cast<int>(s->auto_scroll_y * w.origin_y);
        } else {
            // A parented sprite takes its screen-fixing bits from fixing_options rather than from
            // its own option word.
            uint32_t fixing = s->parent != 0 ? fixing_options(*s) : s->options;
            if (!(fixing & kScreenFixedX)) px -= ox;
            if (!(fixing & kScreenFixedY)) py -= oy;
        }
        Surface* surface = s->surface;
        // Fast path: a sprite that needs no full render, or is a decoration, is blitted directly
        // when it has a surface and the map has no lighting; an out-of-range frame draws nothing.
        if ((!s->full_render || (s->options & kDecoration)) && surface != nullptr && map_view().light_level == 0) {
            if (s->frame < 0 || s->frame >= static_cast<int>(s->frames.size())) continue;
            // Nothing releases a surface during the pass: one check per surface.
            if (surface != checked || s->surface_handle != checked_handle) {
                // A surface whose handle no longer maps to the same object is skipped rather than
                // drawn.
                if (game::surface_from_handle(s->surface_handle) != surface) continue;
                checked = surface;
                checked_handle = s->surface_handle;
            }
            game::blit(dc, px, py, *surface, s->frames[static_cast<size_t>(s->frame)]);
            continue;
        }
        int tox = s->offset_x, toy = s->offset_y;
        // Nonzero auto offsets replace the fixed texture offsets, scaled by the world origin.
        if (s->auto_offset_x != 0) tox = static_cast<int>(s->auto_offset_x * w.origin_x);
        if (s->auto_offset_y != 0) toy = static_cast<int>(s->auto_offset_y * w.origin_y);
        draw_sprite_frame(dc, *s, px, py, s->frame, s->alpha, tox, toy, s->angle);
    }
}

}  // namespace zal::world
