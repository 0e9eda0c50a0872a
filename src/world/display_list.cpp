/*
 * Keeps the world's display list, the ordered sprites the sprite pass draws, and decides which
 * sprites belong in it. Removal is lazy: display_remove only clears a sprite's listed mark, and
 * display_compact later erases every unlisted pointer, so walks over the vector (proximity swap,
 * map relighting) skip unlisted entries instead of losing their place. The file-level
 * compacting_needed flag is shared by removal, insertion and update. display_update consumes the
 * display and re-sort flags that other code raises: it rebuilds the list (iso display or re-sort)
 * or inserts and removes sprites one by one, then applies the proximity swap.
 */
#include "world/display_list.h"

#include <algorithm>
#include <cmath>

#include "game/game_context.h"
#include "world/boxes.h"
#include "world/map_view.h"
#include "world/world_state.h"

namespace zal::world {

namespace {

// Insertion test for display_insert: a new sprite goes before the first entry whose key is
// greater, so it lands after entries with an equal key. Only when both orders are 0 does the
// serial decide; an order-0 sprite against one of order 5 goes before it.
bool key_greater(const Sprite& a, const Sprite& b) {
    if (a.order == 0 && b.order == 0) return a.serial > b.serial;
    return a.order > b.order;
}

bool compacting_needed = false;

// Each listed sprite with an alt_radius swaps in the alternate alpha and frame of listed sprites
// after it in the list whose centres lie within that radius. Every active swap is undone first, so
// each pass starts from the saved values. A sprite already swapped in this pass is skipped, so its
// saved values are never overwritten with alternates. Example: a centred at (100, 100) with radius
// 50 and b at (130, 140) are exactly 50 apart, which is not more than the radius, so b swaps.
void proximity_swap() {
    WorldState& w = world();
    bool any = false;
    for (Sprite* s : w.display)
        if (s->listed && (s->alt_radius != 0 || s->alt_active)) any = true;
    // Nothing has a radius and nothing is swapped, so there is nothing to undo or apply.
    if (!any) return;
    for (Sprite* s : w.display) {
        if (!s->listed || !s->alt_active) continue;
        if (s->alt_alpha != 0) {
            s->alpha = s->saved_alpha;
            s->full_render = true;
        }
        if (s->alt_frame != 0) s->frame = s->saved_frame;
        s->alt_active = false;
    }
    auto centre = [](const Sprite& s, double& cx, double& cy) {
        cx = std::trunc(s.x + s.box_width * 0.5);
        cy = std::trunc(s.y + s.box_height * 0.5);
    };
    for (size_t i = 0; i < w.display.size(); ++i) {
        Sprite* a = w.display[i];
        if (!a->listed || a->alt_radius == 0) continue;
        double ax, ay;
        centre(*a, ax, ay);
        for (size_t j = i + 1; j < w.display.size(); ++j) {
            Sprite* b = w.display[j];
            if (!b->listed || (b->alt_frame == 0 && b->alt_alpha == 0) || b->alt_active) continue;
            double bx, by;
            centre(*b, bx, by);
            if (std::hypot(bx - ax, by - ay) > a->alt_radius) continue;
            b->saved_alpha = b->alpha;
            b->saved_frame = b->frame;
            if (b->alt_alpha != 0) {
                b->alpha = b->alt_alpha;
                b->full_render = true;
            }
            if (b->alt_frame != 0) b->frame = b->alt_frame;
            b->alt_active = true;
        }
    }
}

}  // namespace

// The origin is truncated, so an origin of 10.7 gives a left edge of 10 and a right edge of 10
// plus the display width.
Rect view_rect() {
    const game::GameContext& g = game::game();
    const WorldState& w = world();
    int ox = static_cast<int>(w.origin_x), oy = static_cast<int>(w.origin_y);
    return {ox, oy, ox + g.width, oy + g.height};
}

namespace {

bool wants_display_in(const Sprite& s, const Rect& v) {
    if (!s.visible || s.destroyed) return false;
    const Rect& b = s.drawn_box;
    // An empty box (a sprite of size 0) still counts where it stands.
    return b.left < v.right && b.right >= v.left && b.top < v.bottom && b.bottom >= v.top;
}

}  // namespace

bool wants_display(const Sprite& s) { return wants_display_in(s, view_rect()); }

void note_display_change(const Sprite& s) {
    // In iso display a listed sprite that moves may change its depth.
    if (s.listed != wants_display(s) || (s.listed && map_view().iso)) {
        WorldState& w = world();
        w.relight_flag = w.display_flag = true;
    }
}

// Compacting first lets the ordered search run over listed sprites only.
void display_insert(Sprite& s) {
    if (s.listed) return;
    WorldState& w = world();
    display_compact();
    auto it = std::find_if(w.display.begin(), w.display.end(), [&](Sprite* n) { return key_greater(*n, s); });
    w.display.insert(it, &s);
    s.listed = true;
}

// The pointer stays in the vector until display_compact, so a walk over the list in progress keeps
// valid indices.
void display_remove(Sprite& s) {
    if (!s.listed) return;
    s.listed = false;
    compacting_needed = true;
}

void display_compact() {
    if (!compacting_needed) return;
    auto& d = world().display;
    d.erase(std::remove_if(d.begin(), d.end(), [](Sprite* s) { return !s->listed; }), d.end());
    compacting_needed = false;
}

void display_update() {
    WorldState& w = world();
    if (w.display_flag) {
        // Auto-scrolling and screen-fixed sprites have boxes that depend on the origin, so they
        // are recomputed before membership is tested against the view.
        for (Sprite* s = w.head; s != nullptr; s = s->next) {
            if (s->destroyed) continue;
            if (s->auto_scroll_x != 0 || s->auto_scroll_y != 0 || (s->options & (kScreenFixedX | kScreenFixedY)))
                compute_boxes(*s);
        }
        if (map_view().iso) {
            iso_display_rebuild();
        } else if (w.resort_flag) {
            // Every old entry is unmarked before the clear, so a sprite that no longer qualifies
            // does not stay marked listed.
            for (Sprite* s : w.display) s->listed = false;
            w.display.clear();
            compacting_needed = false;
            const Rect v = view_rect();
            for (Sprite* s = w.head; s != nullptr; s = s->next)
                if (wants_display_in(*s, v)) {
                    w.display.push_back(s);
                    s->listed = true;
                }
            // The stable sort keeps the head-to-tail order of the sprite chain among sprites with
            // equal order keys.
            std::stable_sort(w.display.begin(), w.display.end(),
                             [](const Sprite* a, const Sprite* b) { return a->order < b->order; });
        } else {
            // The walk changes no box, so the view is taken once.
            const Rect v = view_rect();
            for (Sprite* s = w.head; s != nullptr; s = s->next) {
                bool want = wants_display_in(*s, v);
                if (want && !s->listed) display_insert(*s);
                else if (!want && s->listed) display_remove(*s);
            }
            display_compact();
        }
        w.display_flag = w.resort_flag = false;
    }
    // This runs even without the display flag, dropping sprites that were removed since the last
    // update.
    display_compact();
    proximity_swap();
}

}  // namespace zal::world
