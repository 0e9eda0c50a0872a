/*
 * Shared steps behind creating and changing sprites, plus the world's lifecycle hooks. setup_image
 * cuts a surface into equal-width frames and may run the sprite's procedure, after which callers
 * must look the sprite up again by handle. reshape, set_position, set_id, set_collide and
 * set_parent keep boxes, masks, the collision grid and parent links in step with a field change.
 * install_world_hooks hands the game display the world's prepare, draw, process, reset, shutdown,
 * pause and stylus entry points.
 */
#include "world/sprite_setup.h"

#include <algorithm>

#include "game/game_context.h"
#include "game/world_hooks.h"
#include "platform/clock.h"
#include "registry/registry.h"
#include "world/boxes.h"
#include "world/callbacks.h"
#include "world/collision_grid.h"
#include "world/display_list.h"
#include "world/map_view.h"
#include "world/masks.h"
#include "world/motion.h"
#include "world/path_store.h"
#include "world/sprite_render.h"
#include "world/sprite_store.h"
#include "world/stylus.h"
#include "world/world_state.h"

namespace zal::world {

Sprite* new_sprite_record() {
    Sprite* s = sprite_create();
    // Every new record raises the rebuild flags so the next pass sees it.
    if (s != nullptr) raise_all_flags();
    return s;
}

void setup_image(uint32_t h, Surface* surface, bool owned, int32_t key, int frames, int period, double procedure,
                 bool announce) {
    Sprite* s = sprite_from_handle(h);
    if (s == nullptr) return;
    // The surface fields are written even for nullptr, which leaves the sprite without an image
    // and returns before frames are touched.
    s->surface = surface;
    s->surface_handle = surface != nullptr ? surface->handle : 0;
    s->owns_surface = owned;
    if (surface == nullptr) return;
    // Key -1 leaves the surface key as it is; any other value keeps only its low 16 bits.
    if (key != -1) surface->key = key & 0xFFFF;
    s->procedure = procedure;
    int n = std::clamp(frames, 1, kMaxFrames);
    // Frames are equal slices across the image width: width 100 in 3 frames gives fw 33 and slices
    // 0-33, 33-66 and 66-99, leaving the last column unused.
    unsigned fw = static_cast<unsigned>(surface->width) / static_cast<unsigned>(n);
    s->frames.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        s->frames[static_cast<size_t>(i)] = {static_cast<int>(i * fw), 0, static_cast<int>((i + 1) * fw), surface->height};
    s->frame_count = n;
    s->width = static_cast<int>(fw);
    s->height = surface->height;
    s->frame_period = period;
    s->first_frame = 0;
    s->last_frame = n - 1;
    s->frame = 0;
    s->masks.clear();
    compute_boxes(*s);
    if (s->options & kPixelCollision) build_all_masks(*s);
    // The procedure may change or destroy the sprite, so it is fetched again and its boxes and
    // full-render flag are computed a second time after the message.
    if (announce && s->procedure != 0) {
        call_sprite(h, kCreated, 0, 0);
        if ((s = sprite_from_handle(h)) == nullptr) return;
    }
    raise_all_flags();
    compute_boxes(*s);
    compute_full_render(*s);
}

void reshape(Sprite& s) {
    compute_boxes(s);
    invalidate_masks(s);
    compute_full_render(s);
    note_display_change(s);
}

void set_position(Sprite& s, double x, double y) {
    // Equal coordinates return early, so after_move runs only when the position really changes.
    if (x == s.x && y == s.y) return;
    s.x = x;
    s.y = y;
    after_move(s);
}

void set_id(Sprite& s, const std::string& id) {
    s.id = id;
    s.id_hash = name_hash(id);
    grid_update_sprite(s);
}

void set_collide(Sprite& s, const std::string& list) {
    s.collide = list;
    s.collide_hashes.clear();
    size_t start = 0;
    // Splits on commas and trims spaces and tabs; empty pieces add no hash, so "a, b,," yields
    // hashes for a and b only. The <= bound lets the piece after the last comma be read.
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        if (comma == std::string::npos) comma = list.size();
        std::string piece = list.substr(start, comma - start);
        size_t a = piece.find_first_not_of(" \t"), b = piece.find_last_not_of(" \t");
        if (a != std::string::npos) s.collide_hashes.push_back(name_hash(piece.substr(a, b - a + 1)));
        start = comma + 1;
    }
    grid_update_sprite(s);
}

void set_parent(Sprite& child, uint32_t parent) {
    WorldState& w = world();
    // A sprite cannot become its own ancestor.
    for (uint32_t p = parent; p != 0;) {
        if (p == child.handle) return;
        Sprite* ps = sprite_from_handle(p);
        p = ps != nullptr ? ps->parent : 0;
    }
    Sprite* np = sprite_from_handle(parent);
    // A nonzero parent that names no live sprite leaves everything unchanged; parent 0 detaches
    // the sprite.
    if (parent != 0 && np == nullptr) return;
    if (Sprite* old = sprite_from_handle(child.parent)) {
        auto& list = old->children;
        list.erase(std::remove_if(list.begin(), list.end(), [&](const ChildEntry& e) { return e.child == child.handle; }),
                   list.end());
    }
    // sprites_with_parent counts sprites whose parent field is nonzero, so it changes only when
    // that field leaves or reaches 0.
    if (child.parent != 0) --w.sprites_with_parent;
    child.parent = parent;
    if (np != nullptr) {
        ++w.sprites_with_parent;
        // The child stores its offset from the parent at link time: a child at x 150 under a
        // parent at x 100 stores 50.
        np->children.push_back({child.handle, child.x - np->x, child.y - np->y});
    }
    compute_boxes(child);
}

namespace {

void world_reset() {
    WorldState& w = world();
    clear_all_sprites();
    clear_paths();
    const game::GameContext& g = game::game();
    w.border = {0, 0, g.width, g.height};
    w.gravity = w.friction = 0;
    w.origin_x = w.origin_y = 0;
    w.grid.reset(32, 128, 128);
    w.relight_flag = true;
    w.display_flag = w.resort_flag = false;
    w.last_gravity = w.last_motion = tick_ms();
    w.stylus_holder = 0;
    map_view_reset();
}

void world_shut() {
    clear_all_sprites();
    world().grid.cells.clear();
    map_view_shut();
}

void world_pause(bool frozen) {
    // Pausing or resuming sets the frozen flag on every record in the creation-order list.
    for (Sprite* s = world().head; s != nullptr; s = s->next) s->frozen = frozen;
}

void world_prepare() {
    // The display list is rebuilt only when flagged, and before relighting.
    if (world().display_flag) display_update();
    map_relight();
}

}  // namespace

void install_world_hooks() {
    game::WorldHooks& h = game::world_hooks();
    h.prepare_render = world_prepare;
    h.draw = render_world;
    h.process = world_process;
    h.reset = world_reset;
    h.shut = world_shut;
    h.pause = world_pause;
    h.stylus = route_stylus;
}

}  // namespace zal::world
