// The built-in routines of the game display, surfaces and drawing.
#pragma once
#include "vm/machine.h"

namespace zal::game {

// Each name in this list needs a bi_ function of the same name. The declarations below and the
// binding table both expand from the list, so a name added here is declared and registered with no
// other change.
#define ZAL_GAME_BUILTINS(X)                                                                                        \
    X(newsurface) X(freesurface) X(clonesurface) X(copysurface) X(surfacewidth) X(surfaceheight) X(colormask)       \
    X(setcolormask) X(setrendertarget) X(drawsurface) X(drawsurface2) X(drawsurfaceex) X(loadsurface)              \
    X(loadsurfacefrommem) X(savesurface) X(g_clear) X(g_fillrect) X(g_drawrect) X(g_line) X(g_circle) X(g_setpixel) \
    X(g_getpixel) X(g_floodfill) X(g_setclipping) X(g_setblend) X(g_rgb) X(g_lock) X(g_unlock) X(g_init) X(g_shut)   \
    X(g_mainloop) X(g_width) X(g_height) X(g_beginscene) X(g_update) X(g_updaterect) X(g_draw) X(g_speed)           \
    X(g_autodraw) X(g_setproc) X(showfps) X(fps) X(avgfps) X(avgpps) X(g_updatefps) X(g_drawfps) X(g_suspend)      \
    X(g_resume) X(g_loadvgafont) X(g_freevgafont) X(g_textout) X(g_textoutex)      \
    X(waitforinput) X(setaispeed) X(gamecollide) X(gameparticles) X(pause)      \
    X(getkeylist) X(g_getdc) X(g_releasedc) X(g_fonts) X(g_loadfont) X(g_freefont) X(g_drawtext) X(g_drawtextex) \
    X(g_textwidth) X(g_fontheight)

// Declares each bi_ routine with the Node* signature the binding table expects.
#define ZAL_DECLARE_GAME_BUILTIN(name) void bi_##name(Node* node);
ZAL_GAME_BUILTINS(ZAL_DECLARE_GAME_BUILTIN)
#undef ZAL_DECLARE_GAME_BUILTIN

}  // namespace zal::game
