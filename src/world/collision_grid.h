// The uniform collision grid, centred on world (0, 0). Each cell holds
// entries for sprites and static rectangles; a freed entry stays in its
// cell and is reused.
#pragma once
#include <cstdint>
#include <climits>
#include <vector>

#include "game/rect.h"

namespace zal::world {

struct Sprite;

// The box of a freed entry: it meets no rectangle.
constexpr game::Rect kNowhere{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};

struct GridEntry {
    Sprite* sprite = nullptr;       // null for a static rectangle
    uint32_t id_hash = 0;           // static entries
    game::Rect rect;                // the static rectangle, or a copy of the sprite's collision box
    bool free = true;
};

struct CellRange {
    int first_col = -1, first_row = -1, last_col = -1, last_row = -1;
    bool valid() const { return first_col >= 0; }
};

struct CollisionGrid {
    int cell = 32, columns = 128, rows = 128;
    int cell_shift = 5;             // log2 of the cell size, or -1 when it is no power of two
    std::vector<std::vector<GridEntry>> cells;

    void reset(int cell_size, int cols, int row_count);
    // The cells a rectangle covers, or an invalid range when any part
    // leaves the grid.
    CellRange range(const game::Rect& r) const;
    std::vector<GridEntry>& at(int col, int row) { return cells[static_cast<size_t>(row) * columns + col]; }
    // The entry goes into the cell's first free slot; its index.
    uint32_t add(int col, int row, const GridEntry& e);
};

// Grid membership of a sprite: entered when visible, colliding (option
// 0x1000000), with an id or a collide list, and inside the grid. Called
// whenever the collision box changes: the entries carry a copy of it, so
// a search looks at a partner's record only when the boxes meet.
void grid_update_sprite(Sprite& s);
void grid_remove_sprite(Sprite& s);
// Re-enters every qualifying sprite (after a new grid).
void grid_enter_all();

}  // namespace zal::world
