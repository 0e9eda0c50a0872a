#include "world/explode.h"

#include "core/list_element.h"
#include "core/list_ops.h"
#include "game/blit.h"
#include "game/display.h"
#include "game/game_context.h"
#include "game/primitives.h"
#include "world/sprite_setup.h"
#include "world/world_args.h"
#include "world/world_state.h"

namespace zal::world {

namespace {

// One piece: a surface of its own holding the source rectangle, given to a
// new hidden sprite over the place it was cut from. Null when memory is short.
Sprite* cut_piece(const Surface& source, const Rect& from, double x, double y) {
    Surface* piece = game::surface_create(from.width(), from.height());
    if (piece == nullptr) return nullptr;
    // A context of its own: the program's render target, blend level and
    // shader do not touch the copy.
    game::DrawContext dc;
    dc.target = piece;
    game::clear(dc, static_cast<uint16_t>(source.key & 0xFFFF));
    game::blit(dc, 0, 0, source, from);
    piece->key = source.key;
    Sprite* s = new_sprite_record();
    if (s == nullptr) {
        game::surface_release(piece);
        return nullptr;
    }
    s->visible = 0;
    s->x = x;
    s->y = y;
    setup_image(s->handle, piece, true, -1, 1, 0, 0, false);
    return s;
}

}  // namespace

std::vector<uint32_t> explode_sprite(uint32_t sprite, int32_t columns, int32_t rows) {
    std::vector<uint32_t> pieces;
    const Sprite* s = sprite_from_handle(sprite);
    const Surface* image = s != nullptr ? s->live_surface() : nullptr;
    if (image == nullptr || columns <= 0 || rows <= 0) return pieces;
    const int w = image->width / columns, h = image->height / rows;
    if (w <= 0 || h <= 0) return pieces;
    if (game::game().active) game::begin_scene();
    const double x = s->x, y = s->y;
    pieces.reserve(static_cast<size_t>(columns) * static_cast<size_t>(rows));
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r) {
            const Rect from{c * w, r * h, (c + 1) * w, (r + 1) * h};
            Sprite* piece = cut_piece(*image, from, x + c * w, y + r * h);
            if (piece == nullptr) {
                // All or nothing: a half-cut image is of no use as an explosion.
                for (uint32_t made : pieces) sprite_destroy(made);
                pieces.clear();
                return pieces;
            }
            pieces.push_back(piece->handle);
        }
    raise_all_flags();
    return pieces;
}

void bi_explode(Node*) {
    ArgCells a(4);
    const Sprite* s = arg_sprite(a[0]);
    const std::vector<uint32_t> pieces = explode_sprite(s != nullptr ? s->handle : 0, arg_int(a[1]), arg_int(a[2]));
    if (Var* list = arg_target(a[3])) {
        list_reset(list);
        for (uint32_t h : pieces) list_append_value(list, nullptr, h, 0, nullptr);
        if (!pieces.empty()) list_make_current(list, list_at(list, 0));
    }
    push_number(static_cast<double>(pieces.size()));
}

}  // namespace zal::world
