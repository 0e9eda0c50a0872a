// Surfaces: making, freeing, copying, keys, render targets and drawing one
// surface onto another.
#include <cstring>

#include "game/blit.h"
#include "game/display.h"
#include "game/full_renderer.h"
#include "game/game_args.h"
#include "game/game_builtins.h"
#include "game/game_context.h"

namespace zal::game {

namespace {

// Null pushes 0, which is never a live handle.
void push_surface(const Surface* s) { push_number(s != nullptr ? s->handle : 0); }

// A target argument: 0 is the render target's surface; a handle that names
// no surface gives null.
Surface* target_of(const Cell& c) {
    uint32_t h = arg_u32(c);
    // Handle 0 means the current render target, which is null after freesurface has released it.
    return h == 0 ? game().target.target : surface_from_handle(h);
}

}  // namespace

// Sizes outside surface_create's limits push 0.
void bi_newsurface(Node*) {
    ArgCells a(2);
    push_surface(surface_create(arg_int(a[0]), arg_int(a[1])));
}

void bi_freesurface(Node*) {
    ArgCells a(release_marked_count());
    for (const Cell& c : a) {
        Surface* s = arg_surface(c);
        // The back buffer is never freed. A freed surface that is the current target is cleared
        // from the draw context first, so later drawing does not reach released pixels.
        if (s == nullptr || s == game().back_buffer) continue;
        if (game().target.target == s) game().target.target = nullptr;
        surface_release(s);
    }
    push_number(0);
}

void bi_clonesurface(Node*) {
    ArgCells a(1);
    const Surface* s = arg_surface(a[0]);
    // The copy goes through surface_create, so a source wider or taller than 8192, such as a font
    // strip, gives 0. Both pitches are width times two, so one memcpy copies every row. The key is
    // carried over.
    Surface* copy = s != nullptr ? surface_create(s->width, s->height) : nullptr;
    if (copy != nullptr) {
        std::memcpy(copy->pixels, s->pixels, static_cast<size_t>(s->pitch) * s->height);
        copy->key = s->key;
    }
    push_surface(copy);
}

void bi_copysurface(Node*) {
    ArgCells a(2);
    const Surface* source = arg_surface(a[0]);
    Surface* target = arg_surface(a[1]);
    if (source == nullptr || target == nullptr) return;
    // The key is cleared on a local copy so every pixel, keyed or not, is copied, while the source
    // keeps its own key.
    Surface unkeyed = *source;
    unkeyed.key = -1;
    DrawContext dc;
    dc.target = target;
    blit(dc, 0, 0, unkeyed, source->bounds());
}

void bi_surfacewidth(Node*) {
    ArgCells a(1);
    const Surface* s = arg_surface(a[0]);
    push_number(s != nullptr ? s->width : 0);
}

void bi_surfaceheight(Node*) {
    ArgCells a(1);
    const Surface* s = arg_surface(a[0]);
    push_number(s != nullptr ? s->height : 0);
}

void bi_colormask(Node*) {
    ArgCells a(1);
    const Surface* s = arg_surface(a[0]);
    // -1 is pushed both for a missing surface and for a surface with no key.
    push_number(s != nullptr ? s->key : -1);
}

void bi_setcolormask(Node*) {
    ArgCells a(2);
    Surface* s = arg_surface(a[0]);
    if (s == nullptr) return;
    int key = arg_int(a[1]);
    // Any key other than -1 keeps its low 16 bits, the RGB565 range: 0x1F800 becomes 0xF800.
    s->key = key == -1 ? -1 : (key & 0xFFFF);
}

void bi_setrendertarget(Node*) {
    ArgCells a(1);
    GameContext& g = game();
    Surface* s = arg_surface(a[0]);
    if (s == nullptr) {
        push_number(0);
        return;
    }
    const Surface* previous = g.target.target;
    // Choosing the back buffer opens a scene; any other surface ends the scene first and becomes
    // the target. The previous target's handle is pushed, or 0 for a bad argument, which changes
    // nothing.
    if (s == g.back_buffer) {
        begin_scene();
    } else {
        end_scene();
        g.target.target = s;
    }
    push_surface(previous);
}

void bi_drawsurface(Node*) {
    ArgCells a(6);
    const Surface* s = arg_surface(a[0]);
    Surface* target = target_of(a[1]);
    if (s == nullptr || target == nullptr) return;
    RenderRequest q;
    q.surface = s;
    q.target = target;
    q.x = arg_int(a[2]);
    q.y = arg_int(a[3]);
    // The destination size and the source size are both the whole surface, and only the source
    // origin comes from arguments, so nothing is scaled.
    q.w = q.src_w = s->width;
    q.h = q.src_h = s->height;
    q.src_x = arg_int(a[4]);
    q.src_y = arg_int(a[5]);
    render(game().target, q);
}

// The first ten arguments of drawsurface2 and drawsurfaceex: surface,
// target, destination and source rectangles. False for a bad handle.
static bool read_rectangles(ArgCells& a, RenderRequest& q) {
    q.surface = arg_surface(a[0]);
    q.target = target_of(a[1]);
    if (q.surface == nullptr || q.target == nullptr) return false;
    q.x = arg_int(a[2]);
    q.y = arg_int(a[3]);
    q.w = arg_int(a[4]);
    q.h = arg_int(a[5]);
    q.src_x = arg_int(a[6]);
    q.src_y = arg_int(a[7]);
    q.src_w = arg_int(a[8]);
    q.src_h = arg_int(a[9]);
    return true;
}

void bi_drawsurface2(Node*) {
    ArgCells a(10);
    RenderRequest q;
    if (read_rectangles(a, q)) render(game().target, q);
}

void bi_drawsurfaceex(Node*) {
    ArgCells a(23);
    RenderRequest q;
    if (!read_rectangles(a, q)) return;
    // The angle is read as a number rather than an integer, and a nonzero argument 17 mirrors
    // horizontally. The clip rectangle comes from arguments 19 to 22.
    q.angle = static_cast<float>(cell_number(&a[10]));
    q.alpha = arg_int(a[11]);
    q.tint = arg_int(a[12]);
    q.tint_level = arg_int(a[13]);
    q.light = arg_int(a[14]);
    q.offset_x = arg_int(a[15]);
    q.offset_y = arg_int(a[16]);
    if (cell_number(&a[17]) != 0) q.options_low |= kMirrorX;
    q.clip = {arg_int(a[19]), arg_int(a[20]), arg_int(a[21]), arg_int(a[22])};
    render(game().target, q);
}

}  // namespace zal::game
