// Tile helpers: the iso position of a tile and snapping a point to the
// tile grid. Rows of the iso layout are half a tile high and every odd row
// is shifted by half a tile.
#include "world/world_args.h"

namespace zal::world {

namespace {

int half_row_y(int row, int h) { return static_cast<int>(static_cast<float>(row) * static_cast<float>(h) * 0.5f); }

int shifted_x(int column, int row, int w) { return column * w + (row % 2 != 0 ? w / 2 : 0); }

}  // namespace

void bi_toiso(Node*) {
    ArgCells a(6);
    const int c = arg_int(a[0]), r = arg_int(a[1]), w = arg_int(a[2]), h = arg_int(a[3]);
    store_number(a[4], shifted_x(c, r, w));
    store_number(a[5], half_row_y(r, h));
}

// A tile size of 0 leaves the point as it is (there is no grid to snap to).
void bi_adjustxy(Node*) {
    ArgCells a(5);
    const Var* vx = arg_target(a[0]);
    const Var* vy = arg_target(a[1]);
    if (vx == nullptr || vy == nullptr) return;
    const int x = to_int32(vx->number), y = to_int32(vy->number);
    const int w = arg_int(a[2]), h = arg_int(a[3]);
    if (w == 0 || h == 0) return;
    if (arg_num(a[4]) == 0) {
        store_number(a[0], x / w * w);
        store_number(a[1], y / h * h);
        return;
    }
    const int row = static_cast<int>(static_cast<float>(y) / (static_cast<float>(h) * 0.5f));
    store_number(a[0], shifted_x(x / w, row, w));
    store_number(a[1], half_row_y(row, h));
}

}  // namespace zal::world
