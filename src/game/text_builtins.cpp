// Cell-font text: loading fonts and drawing lines and wrapped text.
#include "game/cell_text.h"
#include "game/game_args.h"
#include "game/game_builtins.h"
#include "game/game_context.h"
#include "game/image_files.h"

namespace zal::game {

namespace {

// Font argument 0, an unknown handle or a font without glyphs: the built-in font.
const CellFont& font_of(const Cell& c) {
    const CellFont* f = cell_font_from_handle(arg_u32(c));
    return f != nullptr && !f->glyphs.empty() ? *f : builtin_cell_font();
}

}  // namespace

void bi_g_loadvgafont(Node*) {
    ArgCells a(3);
    CellFont* f = cell_font_create(image_path(arg_text(a[0])), arg_int(a[1]), arg_int(a[2]));
    push_number(f != nullptr ? f->handle : 0);
}

void bi_g_freevgafont(Node*) {
    ArgCells a(1);
    cell_font_release(cell_font_from_handle(arg_u32(a[0])));
}

void bi_g_textout(Node*) {
    ArgCells a(6);
    const CellFont& f = font_of(a[0]);
    draw_cell_text(game().target, f.glyphs, arg_wide_text(a[1]), arg_int(a[2]), arg_int(a[3]), arg_int(a[4]),
                   arg_colour(a[5]), f.cell_width);
}

void bi_g_textoutex(Node*) {
    ArgCells a(8);
    const CellFont& f = font_of(a[0]);
    Rect box{arg_int(a[2]), arg_int(a[3]), arg_int(a[4]), arg_int(a[5])};
    push_number(draw_cell_text_wrapped(game().target, f, arg_wide_text(a[1]), box, arg_colour(a[6]),
                                       cell_number(&a[7]) != 0));
}

}  // namespace zal::game
