/*
 * Recomputes where a sprite lands on screen and what it can collide with, then passes the same
 * work down to its children. boxes_of derives drawn_box from position, scrolling, screen fixing,
 * clip and rotation, then records the offset of a moved child from its parent. It builds the
 * collision box from collide_rect or tiling and refreshes the collision grid only when that box
 * changed. compute_full_render decides whether drawing needs the general path, and after_move runs
 * the box step before the display-change note.
 */
#include "world/boxes.h"

#include <cmath>

#include "world/collision_grid.h"
#include "world/display_list.h"
#include "world/masks.h"
#include "world/sprite_store.h"
#include "world/world_state.h"

namespace zal::world {

// A child is fixed to the screen by its parent's options when the parent handle resolves;
// otherwise by its own.
uint32_t fixing_options(const Sprite& s) {
    if (s.parent != 0)
        if (const Sprite* p = sprite_from_handle(s.parent)) return p->options;
    return s.options;
}

namespace {

void boxes_of(Sprite& s, int depth) {
    const WorldState& w = world();
    s.moved = true;
    int px = static_cast<int>(s.x), py = static_cast<int>(s.y);
    // With a factor of 0.5 and origin_x 100, 0.5*100-100 is -50, so px moves 50 to the right.
    if (s.auto_scroll_x != 0) px -= static_cast<int>(s.auto_scroll_x * w.origin_x - w.origin_x);
    if (s.auto_scroll_y != 0) py -= static_cast<int>(s.auto_scroll_y * w.origin_y - w.origin_y);
    uint32_t fixing = fixing_options(s);
    if (fixing & kScreenFixedX) px += static_cast<int>(w.origin_x);
    if (fixing & kScreenFixedY) py += static_cast<int>(w.origin_y);
    Rect box;
    // An all-zero clip means the whole frame; otherwise a zero right or bottom falls back to width
    // or height.
    if (s.clip.left == 0 && s.clip.top == 0 && s.clip.right == 0 && s.clip.bottom == 0)
        box = {px, py, px + s.width, py + s.height};
    else
        box = {px + s.clip.left, py + s.clip.top, px + (s.clip.right != 0 ? s.clip.right : s.width),
               py + (s.clip.bottom != 0 ? s.clip.bottom : s.height)};
    // A rotated sprite gets a square around its centre whose half-side is the half-diagonal plus
    // 1: 30 by 40 gives sqrt(15²+20²)+1 = 26, so the box is 52 by 52.
    if (s.angle != 0) {
        int bw = box.width(), bh = box.height();
        int cx = box.left + bw / 2, cy = box.top + bh / 2;
        float hw = static_cast<float>(bw) / 2.0f, hh = static_cast<float>(bh) / 2.0f;
        int r = static_cast<int>(std::sqrt(hh * hh + hw * hw) + 1.0f);
        box = {cx - r, cy - r, cx + r, cy + r};
    }
    // The box size is kept before clipping to the parent, so it does not shrink when the parent
    // cuts the sprite.
    s.box_width = box.width();
    s.box_height = box.height();
    Sprite* parent = s.parent != 0 ? sprite_from_handle(s.parent) : nullptr;
    // Reads the parent's drawn_box as it stands, so a child is clipped correctly only after its
    // parent has been recomputed; the recursion below keeps that order.
    if (parent != nullptr && (s.options_high & kClipToParent)) box = intersect(box, parent->drawn_box);
    s.drawn_box = box;
    // Only the sprite moved directly updates its stored offset; children reached by recursion keep
    // theirs.
    if (parent != nullptr && depth == 0)
        for (ChildEntry& e : parent->children)
            if (e.child == s.handle) {
                e.offset_x = s.x - parent->x;
                e.offset_y = s.y - parent->y;
            }
    // Recursion stops at depth 32, which bounds long or circular child chains.
    if (depth < 32)
        for (const ChildEntry& e : s.children)
            if (Sprite* c = sprite_from_handle(e.child)) boxes_of(*c, depth + 1);
    Rect cb{box.left + s.collide_rect.left, box.top + s.collide_rect.top, box.right, box.bottom};
    if (s.collide_rect.right != 0) cb.right = box.left + s.collide_rect.right;
    else if (s.tiles_x != 0) cb.right = box.right + (s.tiles_x - 1) * s.width;
    if (s.collide_rect.bottom != 0) cb.bottom = box.top + s.collide_rect.bottom;
    else if (s.tiles_y != 0) cb.bottom = box.bottom + (s.tiles_y - 1) * s.height;
    bool changed = cb.left != s.collision_box.left || cb.top != s.collision_box.top ||
                   cb.right != s.collision_box.right || cb.bottom != s.collision_box.bottom;
    s.collision_box = cb;
    // The grid is touched only when the collision box actually moved.
    if (changed) grid_update_sprite(s);
}

}  // namespace

void compute_boxes(Sprite& s) { boxes_of(s, 0); }

void compute_full_render(Sprite& s) {
    // With no frames the rect is empty, so the size test passes only for a 0 by 0 sprite.
    const Rect& f = s.frames.empty() ? Rect{} : s.frames[0];
    // Plain means no effect is active and a surface exists; anything else, a null surface
    // included, needs the full render path.
    bool plain = s.light == -1 && s.clip.left == 0 && s.clip.top == 0 && s.clip.right == 0 && s.clip.bottom == 0 &&
                 s.tiles_x == 0 && s.tiles_y == 0 && s.angle == 0 && s.offset_x == 0 && s.offset_y == 0 &&
                 s.auto_offset_x == 0 && s.auto_offset_y == 0 && s.surface != nullptr && s.alpha == -1 &&
                 s.tint == -1 && s.width == f.width() && s.height == f.height() &&
                 (s.options & (kCheckerboard | kMirrorX)) == 0 &&
                 (s.options_high & (kMirrorY | kClipToParent | kSmoothing | kInversion | kGreyscale)) == 0;
    s.full_render = !plain;
}

void after_move(Sprite& s) {
    // The boxes must be current before the display change is noted.
    compute_boxes(s);
    note_display_change(s);
}

}  // namespace zal::world
