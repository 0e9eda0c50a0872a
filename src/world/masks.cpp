/*
 * Builds and caches the per-frame collision masks of a sprite. build_mask fills a scratch surface
 * the size of the sprite's box with the colour key and draws the frame over it. It then sets one
 * bit for each pixel that no longer holds the key. frame_mask keeps the cache sized to the frame
 * count and builds an entry on its first request. invalidate_masks empties the cache so that later
 * requests rebuild.
 */
#include "world/masks.h"

#include "game/full_renderer.h"
#include "world/sprite_render.h"

namespace zal::world {

namespace {

FrameMask build_mask(Sprite& s, int frame) {
    FrameMask m;
    m.width = s.box_width > 0 ? s.box_width : 0;
    m.height = s.box_height > 0 ? s.box_height : 0;
    int words_across = (m.width + 31) / 32;
    m.words.assign(static_cast<size_t>(words_across) * m.height, 0);
    Surface* src = s.live_surface();
    Surface* scratch = m.width > 0 && m.height > 0 ? game::surface_create(m.width, m.height) : nullptr;
    int32_t key = src != nullptr ? src->key : -1;
    if (scratch != nullptr && src != nullptr && key >= 0) {
        for (int y = 0; y < m.height; ++y)
            for (int x = 0; x < m.width; ++x) scratch->row(y)[x] = static_cast<uint16_t>(key);
        game::DrawContext dc;
        dc.target = scratch;
        // The box is drawn at its own origin: the sprite's corner sits at
        // minus the clip corner, or centred inside the square of a rotation.
        int x = -s.clip.left, y = -s.clip.top;
        if (s.angle != 0) x = (m.width - s.width) / 2, y = (m.height - s.height) / 2;
        draw_sprite_frame(dc, s, x, y, frame, -1, s.offset_x, s.offset_y, s.angle, true);
    }
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) {
            // With no scratch surface, no source or a negative key, every pixel of the box counts
            // as set.
            bool set = scratch == nullptr || key < 0 || scratch->row(y)[x] != static_cast<uint16_t>(key);
            if (!set) continue;
            // Words are column-major. A 40×10 box has 2 words across and 20 in all, and pixel (35,
            // 4) sets bit 3 of word 1×10+4 = 14.
            m.words[static_cast<size_t>(x / 32) * m.height + y] |= 1u << (x % 32);
            if (x > m.extent_x) m.extent_x = x;
            if (y > m.extent_y) m.extent_y = y;
        }
    game::surface_release(scratch);
    return m;
}

}  // namespace

const FrameMask* frame_mask(Sprite& s, int frame) {
    if (frame < 0 || frame >= s.frame_count) return nullptr;
    // A frame count that no longer matches the cache resets every entry to empty.
    if (s.masks.size() != static_cast<size_t>(s.frame_count)) s.masks.assign(static_cast<size_t>(s.frame_count), {});
    FrameMask& m = s.masks[static_cast<size_t>(frame)];
    // An entry with no words and zero width counts as not yet built.
    if (m.words.empty() && m.width == 0) m = build_mask(s, frame);
    return &m;
}

void invalidate_masks(Sprite& s) { s.masks.clear(); }

void build_all_masks(Sprite& s) {
    invalidate_masks(s);
    if (!(s.options & kPixelCollision)) return;
    for (int f = 0; f < s.frame_count; ++f) frame_mask(s, f);
}

}  // namespace zal::world
