// Drawing on the render target: primitives, clipping, blending, colours
// and locking.
#include <cstring>

#include "game/game_args.h"
#include "game/game_builtins.h"
#include "game/game_context.h"
#include "game/primitives.h"
#include "platform/arena.h"

namespace zal::game {

// These built-ins draw through the current render target, so its clip, blend level and shader
// apply.
void bi_g_clear(Node*) {
    ArgCells a(1);
    clear(game().target, arg_colour(a[0]));
}

void bi_g_fillrect(Node*) {
    ArgCells a(5);
    fill_rect(game().target, arg_int(a[0]), arg_int(a[1]), arg_int(a[2]), arg_int(a[3]), arg_colour(a[4]));
}

void bi_g_drawrect(Node*) {
    ArgCells a(5);
    draw_rect(game().target, arg_int(a[0]), arg_int(a[1]), arg_int(a[2]), arg_int(a[3]), arg_colour(a[4]));
}

void bi_g_line(Node*) {
    ArgCells a(5);
    line(game().target, arg_int(a[0]), arg_int(a[1]), arg_int(a[2]), arg_int(a[3]), arg_colour(a[4]));
}

void bi_g_circle(Node*) {
    ArgCells a(4);
    circle(game().target, arg_int(a[0]), arg_int(a[1]), arg_int(a[2]), arg_colour(a[3]));
}

// A set clip rectangle admits its right and bottom edges here, as it always
// has for single pixels; the surface still bounds the point.
void bi_g_setpixel(Node*) {
    ArgCells a(3);
    DrawContext& dc = game().target;
    int x = arg_int(a[0]), y = arg_int(a[1]);
    // The point must lie inside the surface whatever the clip says.
    if (dc.target == nullptr || !dc.target->bounds().contains(x, y)) return;
    const Rect& c = dc.clip;
    // The clip check is inclusive on all four edges, unlike the area() used by the other
    // primitives.
    if (!c.empty() && (x < c.left || x > c.right || y < c.top || y > c.bottom)) return;
    dc.put(dc.target->row(y) + x, arg_colour(a[2]));
}

void bi_g_getpixel(Node*) {
    ArgCells a(2);
    push_number(get_pixel(game().target, arg_int(a[0]), arg_int(a[1])));
}

void bi_g_floodfill(Node*) {
    ArgCells a(5);
    flood_fill(game().target, arg_int(a[0]), arg_int(a[1]), rgb565(arg_u32(a[2]), arg_u32(a[3]), arg_u32(a[4])));
}

void bi_g_setclipping(Node*) {
    ArgCells a(5);
    // An all-zero rectangle is empty, which makes the whole target drawable again.
    game().target.clip = {arg_int(a[1]), arg_int(a[2]), arg_int(a[3]), arg_int(a[4])};
}

void bi_g_setblend(Node*) {
    ArgCells a(1);
    set_blend(game().target, arg_int(a[0]));
}

void bi_g_rgb(Node*) {
    ArgCells a(3);
    push_number(rgb565(arg_u32(a[0]), arg_u32(a[1]), arg_u32(a[2])));
}

// The lock block: row pitch (i32) and the top-left pixel's address (u32).
void bi_g_lock(Node*) {
    ArgCells a(1);
    uint32_t h = arg_u32(a[0]);
    const Surface* s = h == 0 ? game().target.target : surface_from_handle(h);
    void* block = s != nullptr ? arena::alloc(nullptr, 8) : nullptr;
    if (block == nullptr) {
        push_number(0);
        return;
    }
    int32_t pitch = s->pitch;
    uint32_t address = arena::address_of(s->pixels);
    std::memcpy(block, &pitch, 4);
    std::memcpy(static_cast<char*>(block) + 4, &address, 4);
    game().lock_blocks.insert(arena::address_of(block));
    push_number(arena::address_of(block));
}

void bi_g_unlock(Node*) {
    ArgCells a(3);
    uint32_t block = arg_u32(a[0]);
    // Only recorded blocks are freed, so an unknown or repeated unlock does nothing.
    if (game().lock_blocks.erase(block) != 0) arena::free(arena::pointer_from(block));
}

}  // namespace zal::game
