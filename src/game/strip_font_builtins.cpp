// Strip fonts made from system faces: loading, measuring and drawing text.
#include "game/display.h"
#include "game/game_args.h"
#include "game/game_builtins.h"
#include "game/game_context.h"
#include "game/strip_font.h"

namespace zal::game {

// The count is clamped to 0..65536 and fixes how many glyphs later loaded fonts receive.
void bi_g_fonts(Node*) {
    ArgCells a(1);
    set_strip_glyph_count(arg_int(a[0]));
}

void bi_g_loadfont(Node*) {
    ArgCells a(5);
    StripFontRequest r;
    r.face = arg_text(a[0]);
    r.points = arg_int(a[1]);
    r.text_colour = arg_u32(a[2]) & 0xFFFFFF;
    r.style = arg_int(a[3]);
    const int32_t key = arg_int(a[4]);
    // A key of -1 selects the default 0xFF00FF; any other key and the text colour keep only their
    // low 24 bits.
    r.key = key == -1 ? 0xFF00FF : static_cast<uint32_t>(key) & 0xFFFFFF;
    // Loading a font opens a scene on the display, as drawing text does.
    if (game().active) begin_scene();
    StripFont* f = strip_font_create(r);
    // A failed load pushes 0, which no live font has as a handle.
    push_number(f != nullptr ? f->handle : 0);
}

// Takes zero or one argument; the result is always 0.
void bi_g_freefont(Node*) {
    // The number of arguments comes from release_marked_count, so the call may carry none.
    ArgCells a(release_marked_count());
    if (!a.empty()) strip_font_release(strip_font_from_handle(arg_u32(a[0])));
    push_number(0);
}

void bi_g_drawtext(Node*) {
    ArgCells a(4);
    if (const StripFont* f = strip_font_from_handle(arg_u32(a[0])))
        draw_strip_text(game().target, *f, arg_wide_text(a[1]), arg_int(a[2]), arg_int(a[3]));
}

// An unknown font pushes 0. The last argument turns wrapping on when it is nonzero, and the result
// is the top of the last line laid out.
void bi_g_drawtextex(Node*) {
    ArgCells a(7);
    StripFont* f = strip_font_from_handle(arg_u32(a[0]));
    if (f == nullptr) {
        push_number(0);
        return;
    }
    Rect box{arg_int(a[2]), arg_int(a[3]), arg_int(a[4]), arg_int(a[5])};
    push_number(draw_strip_text_wrapped(game().target, *f, arg_wide_text(a[1]), box, cell_number(&a[6]) != 0));
}

void bi_g_textwidth(Node*) {
    ArgCells a(2);
    const StripFont* f = strip_font_from_handle(arg_u32(a[0]));
    // A missing font pushes 0, as fontheight does.
    push_number(f != nullptr ? strip_text_width(*f, arg_wide_text(a[1])) : 0);
}

void bi_g_fontheight(Node*) {
    ArgCells a(1);
    const StripFont* f = strip_font_from_handle(arg_u32(a[0]));
    push_number(f != nullptr ? f->height : 0);
}

}  // namespace zal::game
