// Collision built-ins: the grid, static rectangles, contact queries and
// the sprite queries by point and rectangle; plus the sprite pass and
// drawsprite.
#include <cmath>

#include "core/list_ops.h"
#include "game/game_context.h"
#include "registry/registry.h"
#include "world/collision.h"
#include "world/collision_grid.h"
#include "world/display_list.h"
#include "world/geometry.h"
#include "world/sprite_render.h"
#include "world/world_args.h"
#include "world/world_builtins.h"
#include "world/world_state.h"

namespace zal::world {

namespace {

// Four consecutive arguments read as left, top, right, bottom.
Rect arg_rect(const ArgCells& a, size_t first) {
    return {arg_int(a[first]), arg_int(a[first + 1]), arg_int(a[first + 2]), arg_int(a[first + 3])};
}

// Clears the target list and appends the values; without a target variable nothing is written.
void fill_list(const Cell& target, const std::vector<double>& values) {
    Var* list = arg_target(target);
    if (list == nullptr) return;
    list_reset(list);
    for (double v : values) list_append_value(list, nullptr, v, 0, nullptr);
}

// First contact: partner, -1 for a static rectangle, 0 for none; the point
// (static: the rectangle's corner) into the two variables.
void first_contact(Sprite* s, const Rect& test, const Cell& vx, const Cell& vy) {
    std::vector<Contact> found;
    if (s != nullptr) {
        // Pending work is drained first, and the sprite is re-fetched by handle because draining
        // may remove it.
        drain_pending();
        if ((s = sprite_from_handle(s->handle)) != nullptr) contacts_in(*s, test, true, found);
    }
    double partner = 0, x = 0, y = 0;
    if (!found.empty()) {
        const Contact& c = found.front();
        // The result is the partner handle, -1 for a static rectangle, or 0 when nothing is found;
        // a static contact reports its rectangle's top-left corner.
        partner = c.partner != 0 ? c.partner : -1;
        x = c.partner != 0 ? c.x : c.rect.left;
        y = c.partner != 0 ? c.y : c.rect.top;
    }
    store_number(vx, x);
    store_number(vy, y);
    push_number(partner);
}

void all_contacts(Sprite* s, const Rect& test, const Cell& list) {
    std::vector<Contact> found;
    if (s != nullptr) {
        drain_pending();
        if ((s = sprite_from_handle(s->handle)) != nullptr) contacts_in(*s, test, false, found);
    }
    std::vector<double> values;
    // One value per contact in grid order, with -1 for each static rectangle.
    for (const Contact& c : found) values.push_back(c.partner != 0 ? c.partner : -1);
    fill_list(list, values);
    push_number(static_cast<double>(values.size()));
}

std::vector<uint32_t> query(const Rect& area, bool point, bool displayed) {
    drain_pending();
    std::vector<uint32_t> out;
    sprites_at(area, point, displayed, out);
    return out;
}

// Adding puts a copy of the rectangle into every covered cell. Removing frees matching static
// entries only within the given rectangle's cells, so copies outside them stay.
void static_cells(uint32_t hash, const Rect& r, bool add) {
    CollisionGrid& g = world().grid;
    CellRange range = g.range(r);
    if (!range.valid()) return;
    for (int row = range.first_row; row <= range.last_row; ++row)
        for (int col = range.first_col; col <= range.last_col; ++col) {
            if (add) {
                GridEntry e;
                e.id_hash = hash;
                e.rect = r;
                g.add(col, row, e);
                continue;
            }
            for (GridEntry& e : g.at(col, row))
                if (!e.free && e.sprite == nullptr && e.id_hash == hash) {
                    e.free = true;
                    // A freed entry gets a box that meets nothing, so the grid scan rejects it
                    // with one test.
                    e.rect = kNowhere;
                }
        }
}

}  // namespace

void bi_setcollisiongrid(Node*) {
    ArgCells a(3);
    WorldState& w = world();
    // Sprites are entered again because their recorded cells and slots refer to the discarded
    // grid.
    w.grid.reset(arg_int(a[0]), arg_int(a[1]), arg_int(a[2]));
    grid_enter_all();
}

void bi_setgridcells(Node*) {
    ArgCells a(5);
    std::string id = arg_text(a[0]);
    // An empty id adds nothing; deletion has no such check.
    if (!id.empty()) static_cells(name_hash(id), arg_rect(a, 1), true);
}

void bi_delgridcells(Node*) {
    ArgCells a(5);
    static_cells(name_hash(arg_text(a[0])), arg_rect(a, 1), false);
}

void bi_cleargridcells(Node*) {
    ArgCells a(4);
    CollisionGrid& g = world().grid;
    CellRange range = g.range(arg_rect(a, 0));
    if (!range.valid()) return;
    for (int row = range.first_row; row <= range.last_row; ++row)
        for (int col = range.first_col; col <= range.last_col; ++col)
            for (GridEntry& e : g.at(col, row)) {
                if (e.free) continue;
                // A sprite leaves the grid entirely so its cell range stays true.
                if (e.sprite != nullptr) grid_remove_sprite(*e.sprite);
                e.free = true;
                e.sprite = nullptr;
                e.rect = kNowhere;
            }
}

void bi_collide(Node*) {
    ArgCells a(5);
    Sprite* s = arg_sprite(a[0]);
    // Without a sprite the test rectangle is empty and first_contact pushes 0 with a point of (0,
    // 0).
    Rect test = s != nullptr ? test_rect_at(*s, arg_int(a[1]), arg_int(a[2])) : Rect{};
    first_contact(s, test, a[3], a[4]);
}

void bi_collides(Node*) {
    ArgCells a(4);
    Sprite* s = arg_sprite(a[0]);
    Rect test = s != nullptr ? test_rect_at(*s, arg_int(a[1]), arg_int(a[2])) : Rect{};
    all_contacts(s, test, a[3]);
}

void bi_rectcollide(Node*) {
    ArgCells a(7);
    first_contact(arg_sprite(a[0]), arg_rect(a, 1), a[5], a[6]);
}

void bi_rectcollides(Node*) {
    ArgCells a(6);
    all_contacts(arg_sprite(a[0]), arg_rect(a, 1), a[5]);
}

void bi_spriteat(Node*) {
    ArgCells a(3);
    auto found = query({arg_int(a[0]), arg_int(a[1]), 0, 0}, true, cell_number(&a[2]) != 0);
    // The last match in iteration order wins: the last listed entry of the display list, or the
    // last created sprite.
    push_number(found.empty() ? 0 : found.back());
}

void bi_spriteatrect(Node*) {
    ArgCells a(5);
    auto found = query(arg_rect(a, 0), false, cell_number(&a[4]) != 0);
    push_number(found.empty() ? 0 : found.back());
}

void bi_spritesat(Node*) {
    ArgCells a(4);
    auto found = query({arg_int(a[0]), arg_int(a[1]), 0, 0}, true, cell_number(&a[2]) != 0);
    fill_list(a[3], std::vector<double>(found.begin(), found.end()));
    push_number(static_cast<double>(found.size()));
}

void bi_spritesatrect(Node*) {
    ArgCells a(6);
    auto found = query(arg_rect(a, 0), false, cell_number(&a[4]) != 0);
    fill_list(a[5], std::vector<double>(found.begin(), found.end()));
    push_number(static_cast<double>(found.size()));
}

void bi_sprites(Node*) {
    ArgCells a(2);
    std::string id = arg_text(a[1]);
    std::vector<double> values;
    for (Sprite* s = world().head; s != nullptr; s = s->next)
        if (!s->destroyed && !s->pending_delete && (id.empty() || s->id == id)) values.push_back(s->handle);
    fill_list(a[0], values);
    push_number(static_cast<double>(values.size()));
}

void bi_rendersprites(Node*) { render_sprites(); }

void bi_drawsprite(Node*) {
    ArgCells a(7);
    Sprite* s = arg_sprite(a[0]);
    if (s == nullptr) return;
    game::GameContext& g = game::game();
    // The current target is saved and restored, so a surface argument affects only this draw.
    Surface* saved = g.target.target;
    if (Surface* target = game::arg_surface(a[1])) g.target.target = target;
    if (g.target.target != nullptr) {
        // The angle is truncated to whole degrees: 45.9 draws at 45.
        double degrees = std::trunc(cell_number(&a[6]));
        draw_sprite_frame(g.target, *s, arg_int(a[2]), arg_int(a[3]), arg_int(a[4]), arg_int(a[5]), 0, 0,
                          degrees * kDegToRad);
    }
    g.target.target = saved;
}

}  // namespace zal::world
