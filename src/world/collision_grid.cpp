/*
 * Keeps a uniform grid of cells centred on the origin; each cell holds entries that are either
 * copies of sprite boxes or static rectangles. Freed entries stay in place and add reuses them. A
 * sprite records its cell range in grid[0..3] (first column, first row, last column, last row, -1
 * when absent) and, in grid_slots, the slot it got in each covered cell row by row, so updates can
 * reach its entries without a scan.
 */
#include "world/collision_grid.h"

#include "world/sprite.h"
#include "world/world_state.h"

namespace zal::world {

void CollisionGrid::reset(int cell_size, int cols, int row_count) {
    cell = cell_size > 0 ? cell_size : 32;
    // Power-of-two sizes divide by a shift: 32 gives 5, while 48 gives -1 and plain division.
    cell_shift = (cell & (cell - 1)) == 0 ? __builtin_ctz(static_cast<unsigned>(cell)) : -1;
    columns = cols > 0 ? cols : 1;
    rows = row_count > 0 ? row_count : 1;
    // More than 4,194,304 cells falls back to a single cell.
    if (static_cast<int64_t>(columns) * rows > (1 << 22)) columns = rows = 1;
    cells.assign(static_cast<size_t>(columns) * rows, {});
}

CellRange CollisionGrid::range(const Rect& r) const {
    if (cells.empty()) return {};
    // Offsets put the origin at the grid's centre: 10 columns of 32 give 160, so x -160 lands in
    // column 0.
    int64_t col_offset = static_cast<int64_t>(columns * 0.5) * cell, row_offset = static_cast<int64_t>(rows * 0.5) * cell;
    // Unsigned division as the grid counts: a point left of or above the
    // grid wraps to a huge cell number and falls outside.
    // A cell size that is a power of two (the usual case) divides by a shift.
    auto cell_of = [&](uint64_t v) { return cell_shift >= 0 ? v >> cell_shift : v / cell; };
    auto col_of = [&](int64_t x) { return cell_of(static_cast<uint32_t>(x + col_offset)); };
    auto row_of = [&](int64_t y) { return cell_of(static_cast<uint32_t>(y + row_offset)); };
    uint64_t c0 = col_of(r.left), r0 = row_of(r.top), c1 = col_of(r.right), r1 = row_of(r.bottom);
    // A rectangle reaching past any edge gets no range at all, not a clipped one.
    if (c0 > c1 || r0 > r1 || c1 >= static_cast<uint64_t>(columns) || r1 >= static_cast<uint64_t>(rows)) return {};
    return {static_cast<int>(c0), static_cast<int>(r0), static_cast<int>(c1), static_cast<int>(r1)};
}

uint32_t CollisionGrid::add(int col, int row, const GridEntry& e) {
    auto& list = at(col, row);
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].free) {
            list[i] = e;
            list[i].free = false;
            return static_cast<uint32_t>(i);
        }
    list.push_back(e);
    list.back().free = false;
    return static_cast<uint32_t>(list.size() - 1);
}

namespace {

// Calls f on each entry of the sprite: the slots it was given, row by row.
template <class F>
void for_each_entry(Sprite& s, F f) {
    CollisionGrid& g = world().grid;
    if (g.cells.empty()) return;
    size_t k = 0;
    for (int row = s.grid[1]; row <= s.grid[3]; ++row)
        for (int col = s.grid[0]; col <= s.grid[2]; ++col, ++k) {
            auto& cell = g.at(col, row);
            // The recorded slot is trusted only while it still holds this sprite; otherwise the
            // whole cell is scanned.
            if (k < s.grid_slots.size() && s.grid_slots[k] < cell.size() && cell[s.grid_slots[k]].sprite == &s &&
                !cell[s.grid_slots[k]].free) {
                f(cell[s.grid_slots[k]]);
                continue;
            }
            for (GridEntry& e : cell)
                if (!e.free && e.sprite == &s) f(e);
        }
}

}  // namespace

void grid_remove_sprite(Sprite& s) {
    if (s.grid[0] < 0) return;
    for_each_entry(s, [](GridEntry& e) {
        e.free = true;
        e.sprite = nullptr;
        e.rect = kNowhere;
    });
    s.grid[0] = s.grid[1] = s.grid[2] = s.grid[3] = -1;
    s.grid_slots.clear();
}

void grid_update_sprite(Sprite& s) {
    CollisionGrid& g = world().grid;
    // Only visible, live, colliding, non-decoration sprites that have an id or collide hashes
    // enter the grid.
    bool qualifies = s.visible && !s.destroyed && !s.pending_delete && (s.options & kCollides) &&
                     !(s.options & kDecoration) && (!s.id.empty() || !s.collide_hashes.empty());
    CellRange r = qualifies ? g.range(s.collision_box) : CellRange{};
    if (r.valid() && s.grid[0] == r.first_col && s.grid[1] == r.first_row && s.grid[2] == r.last_col &&
        s.grid[3] == r.last_row) {
        // An unchanged range only refreshes the box copies in place.
        for_each_entry(s, [&](GridEntry& e) { e.rect = s.collision_box; });
        return;
    }
    grid_remove_sprite(s);
    if (!r.valid()) return;
    GridEntry e;
    e.sprite = &s;
    e.rect = s.collision_box;
    for (int row = r.first_row; row <= r.last_row; ++row)
        for (int col = r.first_col; col <= r.last_col; ++col) s.grid_slots.push_back(g.add(col, row, e));
    s.grid[0] = r.first_col;
    s.grid[1] = r.first_row;
    s.grid[2] = r.last_col;
    s.grid[3] = r.last_row;
}

void grid_enter_all() {
    for (Sprite* s = world().head; s != nullptr; s = s->next) {
        s->grid[0] = s->grid[1] = s->grid[2] = s->grid[3] = -1;
        s->grid_slots.clear();
        if (!s->destroyed) grid_update_sprite(*s);
    }
}

}  // namespace zal::world
