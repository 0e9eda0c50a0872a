// Device contexts on surfaces, so the window system's GDI can draw into
// a surface (text with system fonts, for instance).
#include "game/game_args.h"
#include "game/game_builtins.h"
#include "game/game_context.h"
#include "platform/gdi.h"

namespace zal::game {

namespace {

const Surface* surface_or_target(const Cell& c) {
    uint32_t h = arg_u32(c);
    return h == 0 ? game().target.target : surface_from_handle(h);
}

}  // namespace

void bi_g_getdc(Node*) {
    ArgCells a(1);
    const Surface* s = surface_or_target(a[0]);
    push_number(s != nullptr ? gdi::create_pixels_dc(s->pixels, s->width, s->height) : 0);
}

// Only contexts made by g_getdc are released here; a window's context is not.
void bi_g_releasedc(Node*) {
    ArgCells a(2);
    uint32_t dc = arg_u32(a[0]);
    if (gdi::is_pixels_dc(dc)) gdi::release_dc(0, dc);
}

}  // namespace zal::game
