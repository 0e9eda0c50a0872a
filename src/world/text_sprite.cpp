// g_cachetext: wrapped strip-font text drawn once into a sprite of its own,
// so static text costs one blit per frame instead of one per character.
#include "game/primitives.h"
#include "game/strip_font.h"
#include "world/sprite_setup.h"
#include "world/world_args.h"
#include "world/world_builtins.h"

namespace zal::world {

namespace {

constexpr uint16_t kTextKey = 0xF81F;

}  // namespace

void bi_g_cachetext(Node*) {
    ArgCells a(4);
    game::StripFont* font = game::strip_font_from_handle(arg_u32(a[0]));
    const int width = arg_int(a[2]);
    const int height = arg_int(a[3]);
    Surface* surface = font != nullptr ? game::surface_create(width, height) : nullptr;
    if (surface == nullptr) return (void)push_number(0);
    // A context of its own: the program's render target stays as it was.
    game::DrawContext dc;
    dc.target = surface;
    game::clear(dc, kTextKey);
    game::draw_strip_text_wrapped(dc, *font, game::arg_wide_text(a[1]), {0, 0, width, height}, true);
    Sprite* s = new_sprite_record();
    if (s == nullptr) {
        game::surface_release(surface);
        return (void)push_number(0);
    }
    const uint32_t h = s->handle;
    setup_image(h, surface, true, kTextKey, 1, 0, 0, false);
    push_number(sprite_from_handle(h) != nullptr ? h : 0);
}

}  // namespace zal::world
