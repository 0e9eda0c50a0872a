// Sprite creation, images, frames, position, hierarchy and options.
#include <cstring>

#include "game/image_files.h"
#include "platform/arena.h"
#include "platform/clock.h"
#include "platform/numtext.h"
#include "world/boxes.h"
#include "world/callbacks.h"
#include "world/collision_grid.h"
#include "world/display_list.h"
#include "world/masks.h"
#include "world/sprite_setup.h"
#include "world/world_args.h"
#include "world/world_builtins.h"
#include "world/world_state.h"

namespace zal::world {

namespace {

// Pushes the handle only while it still names a live sprite, else 0, since a procedure run during
// setup may have destroyed it.
void push_handle(uint32_t h) { push_number(sprite_from_handle(h) != nullptr ? h : 0); }

// Loads into a new or existing sprite; the handle, or 0 after destroying it.
uint32_t load_into(uint32_t h, Surface* surface, const std::string& error, const Cell& key, int frames, int period,
                   double procedure, bool announce) {
    // A failed load destroys the sprite, including an existing one passed in by bi_replacesprite,
    // and reports the error instead of leaving a sprite with no image.
    if (surface == nullptr) {
        sprite_destroy(h);
        report_runtime_error(true, "%s", error.c_str());
        return 0;
    }
    // The key cell becomes the surface key; announce decides whether kCreated is sent. The
    // procedure may delete the sprite, hence the lookup before the handle is returned.
    setup_image(h, surface, true, to_int32(cell_number(&key)), frames, period, procedure, announce);
    return sprite_from_handle(h) != nullptr ? h : 0;
}

// The byte count must be positive and no larger than the arena block the address points into;
// otherwise nothing is decoded and nullptr is returned.
Surface* load_memory(const Cell& address, const Cell& size_cell) {
    void* data = arena::pointer_from(cell_number(&address));
    double size = cell_number(&size_cell);
    long block = arena::block_size(data);
    if (block > 0 && size > 0 && size <= static_cast<double>(block)) return game::load_image_memory(data, static_cast<size_t>(size));
    return nullptr;
}

}  // namespace

// Makes a sprite with no image, a 1 by 1 size and the given procedure, which receives kCreated
// only when it is nonzero.
void bi_newsprite(Node*) {
    ArgCells a(1);
    Sprite* s = new_sprite_record();
    if (s == nullptr) return (void)push_number(0);
    uint32_t h = s->handle;
    s->width = s->height = 1;
    s->procedure = cell_number(&a[0]);
    if (s->procedure != 0) call_sprite(h, kCreated, 0, 0);
    // The record is fetched again because the creation message may have destroyed the sprite;
    // boxes and the full-render flag are computed only if it survived.
    if ((s = sprite_from_handle(h)) != nullptr) {
        compute_boxes(*s);
        compute_full_render(*s);
    }
    push_handle(h);
}

void bi_loadsprite(Node*) {
    ArgCells a(5);
    // Arguments are file name, key, frame count, frame period and procedure. The record exists
    // before the file is read, so a failed read destroys it again.
    Sprite* s = new_sprite_record();
    if (s == nullptr) return (void)push_number(0);
    std::string name = arg_text(a[0]);
    Surface* surface = game::load_image_file(game::image_path(name));
    push_number(load_into(s->handle, surface, "Error loading image " + name, a[1], arg_int(a[2]), arg_int(a[3]),
                          cell_number(&a[4]), true));
}

void bi_loadspritefrommem(Node*) {
    // Like bi_loadsprite, but the image is decoded from arena memory given by address and byte
    // count, followed by key, frames, period and procedure.
    ArgCells a(6);
    Sprite* s = new_sprite_record();
    if (s == nullptr) return (void)push_number(0);
    push_number(load_into(s->handle, load_memory(a[0], a[1]), "Error loading image from memory", a[2], arg_int(a[3]),
                          arg_int(a[4]), cell_number(&a[5]), true));
}

void bi_replacesprite(Node*) {
    ArgCells a(6);
    Sprite* s = arg_sprite(a[0]);
    if (s == nullptr) return (void)push_number(0);
    // The old image is released only if this sprite owned it, and the fields are cleared so the
    // sprite holds no pointer to it while the new image loads.
    if (s->owns_surface) game::surface_release(s->live_surface());
    s->surface = nullptr;
    s->surface_handle = 0;
    s->owns_surface = false;
    std::string name = arg_text(a[1]);
    Surface* surface = game::load_image_file(game::image_path(name));
    // announce is false here: replacing the image does not send kCreated again.
    push_number(load_into(s->handle, surface, "Error loading image " + name, a[2], arg_int(a[3]), arg_int(a[4]),
                          cell_number(&a[5]), false));
}

void bi_setspritesurface(Node*) {
    ArgCells a(4);
    Sprite* s = arg_sprite(a[0]);
    Surface* surface = game::arg_surface(a[1]);
    if (s == nullptr || surface == nullptr) return (void)push_number(0);
    uint32_t h = s->handle;
    // An owned surface is released only when it differs from the new one, so setting the same
    // surface again does not free it. The new surface is never owned, key -1 leaves its key
    // untouched and the procedure is kept.
    if (s->owns_surface && s->surface != surface) game::surface_release(s->live_surface());
    setup_image(h, surface, false, -1, arg_int(a[2]), arg_int(a[3]), s->procedure, false);
    world().display_flag = true;
    push_handle(h);
}

void bi_clonesprite(Node*) {
    ArgCells a(1);
    Sprite* src = arg_sprite(a[0]);
    if (src == nullptr) return (void)push_number(0);
    uint32_t source = src->handle;
    Sprite* c = new_sprite_record();
    // The source is looked up again by handle after the new record exists, rather than reusing the
    // pointer taken before creation.
    if ((src = sprite_from_handle(source)) == nullptr || c == nullptr) return (void)push_number(0);
    // The clone's own handle, serial and previous link are saved because the whole-record copy
    // below overwrites them.
    Sprite* const prev = c->previous;
    const uint32_t handle = c->handle;
    const int32_t serial = c->serial;
    *c = *src;
    c->handle = handle;
    c->serial = serial;
    c->previous = prev;
    c->next = nullptr;
    // The clone shares the source's surface but never owns it, and kDestroySurface is cleared, so
    // only the source can release the image.
    c->owns_surface = false;
    c->clone_source = source;
    // Display-list membership, deletion state, children, remembered partners, masks and
    // collision-grid cells are reset: the copy carried the source's registrations, not the
    // clone's.
    c->listed = false;
    c->pending_delete = c->dying = c->destroyed = false;
    c->children.clear();
    c->remembered.clear();
    c->masks.clear();
    c->grid[0] = c->grid[1] = c->grid[2] = c->grid[3] = -1;
    c->grid_slots.clear();
    c->collision_box = Rect{-1, -1, -1, -1};
    c->options &= ~kDestroySurface;
    if (c->parent != 0) {
        // parent is zeroed first so set_parent neither searches an old parent's child list for the
        // clone nor decrements sprites_with_parent for a link the clone never had.
        c->parent = 0;
        set_parent(*c, src->parent);
    }
    compute_boxes(*c);
    compute_full_render(*c);
    push_number(handle);
}

void bi_delsprite(Node*) {
    ArgCells a(1);
    // Only queues the deletion through sprite_delete_later; the sprite is not destroyed here.
    sprite_delete_later(to_uint32(cell_number(&a[0])));
}

namespace {
template <typename Match>
int delete_matching(Match match) {
    // Handles are gathered in a first pass so destroying sprites does not disturb the walk over
    // the creation-order list; already destroyed records are skipped.
    std::vector<uint32_t> list;
    for (Sprite* s = world().head; s != nullptr; s = s->next)
        if (!s->destroyed && match(*s)) list.push_back(s->handle);
    WalkGuard guard;
    for (uint32_t h : list) {
        // Each sprite is queued and then destroyed at once, and the pending list is emptied
        // afterwards, so these sprites do not wait for a later deletion point.
        sprite_delete_later(h);
        sprite_destroy(h);
    }
    world().pending.clear();
    // The result is the number of sprites that matched.
    return static_cast<int>(list.size());
}
}  // namespace

void bi_delsprites(Node*) {
    ArgCells a(1);
    std::string id = arg_text(a[0]);
    // An empty id matches every live sprite; otherwise the id must be equal exactly.
    push_number(delete_matching([&](const Sprite& s) { return id.empty() || s.id == id; }));
}

void bi_delmapsprites(Node*) {
    ArgCells a(1);
    int tag = arg_int(a[0]);
    // Tag 0 matches every live sprite.
    push_number(delete_matching([&](const Sprite& s) { return tag == 0 || s.map_tag == tag; }));
}

void bi_clearsprites(Node*) { clear_all_sprites(); }

void bi_setspritemap(Node*) {
    ArgCells a(2);
    if (Sprite* s = arg_sprite(a[0])) s->map_tag = arg_int(a[1]);
}

// Frames and size.

void bi_setspriteframecount(Node*) {
    ArgCells a(2);
    Sprite* s = arg_sprite(a[0]);
    if (s == nullptr) return;
    // The count is clamped to 1..kMaxFrames and the current frame pulled back into range. Added
    // frames start as default rectangles, and masks are dropped because they are built per frame.
    int n = std::clamp(arg_int(a[1]), 1, kMaxFrames);
    s->frame_count = n;
    s->frames.resize(static_cast<size_t>(n));
    if (s->frame >= n) s->frame = n - 1;
    s->masks.clear();
}

void bi_setspriteframes(Node*) {
    ArgCells a(5);
    Sprite* s = arg_sprite(a[0]);
    if (s == nullptr) return;
    // Both ends are clamped into 0..frame_count-1: with 8 frames, a request for 2..20 becomes
    // 2..7. loops_done starts again from zero.
    s->first_frame = std::clamp(arg_int(a[1]), 0, s->frame_count - 1);
    s->last_frame = std::clamp(arg_int(a[2]), 0, s->frame_count - 1);
    s->loops = arg_int(a[3]);
    s->loops_done = 0;
    // A nonzero fifth argument restarts the animation at the first frame with its timer set to
    // now.
    if (arg_int(a[4]) != 0) {
        s->frame = s->first_frame;
        s->anim_time = tick_ms();
    }
}

void bi_setspriteindex(Node*) {
    ArgCells a(2);
    Sprite* s = arg_sprite(a[0]);
    if (s == nullptr) return;
    int f = arg_int(a[1]);
    // An out-of-range frame number is ignored rather than clamped.
    if (f >= 0 && f < s->frame_count) s->frame = f;
}

void bi_spritedefaultwidth(Node*) {
    ArgCells a(1);
    Sprite* s = arg_sprite(a[0]);
    Surface* surface = s != nullptr ? s->live_surface() : nullptr;
    // Image width divided by frame count: 256 pixels in 8 frames gives 32. The setters in this
    // code keep frame_count at 1 or more.
    push_number(surface != nullptr ? surface->width / s->frame_count : 0);
}

void bi_spritedefaultheight(Node*) {
    ArgCells a(1);
    Sprite* s = arg_sprite(a[0]);
    Surface* surface = s != nullptr ? s->live_surface() : nullptr;
    push_number(surface != nullptr ? surface->height : 0);
}

void bi_scalesprite(Node*) {
    ArgCells a(2);
    Sprite* s = arg_sprite(a[0]);
    if (s == nullptr) return;
    double f = cell_number(&a[1]);
    Surface* surface = s->live_surface();
    // Width scales frame 0's width and height scales the image height: a 32-pixel frame at factor
    // 1.5 gives 48. Without a live surface the height becomes 0.
    int frame_width = s->frames.empty() ? 0 : s->frames[0].width();
    s->width = to_int32(frame_width * f);
    s->height = to_int32((surface != nullptr ? surface->height : 0) * f);
    reshape(*s);
}

void bi_setspritewidth(Node*) {
    ArgCells a(2);
    if (Sprite* s = arg_sprite(a[0])) {
        s->width = arg_int(a[1]);
        reshape(*s);
    }
}

void bi_setspriteheight(Node*) {
    ArgCells a(2);
    if (Sprite* s = arg_sprite(a[0])) {
        s->height = arg_int(a[1]);
        reshape(*s);
    }
}

void bi_spriterect(Node*) {
    ArgCells a(1);
    Sprite* s = arg_sprite(a[0]);
    if (s == nullptr) return (void)push_number(0);
    // Builds 16 bytes of four int32 values: left, top, right, bottom, from the truncated position
    // plus the box size. x 10.7 with box_width 20 gives 10 and 30.
    int x = static_cast<int>(s->x), y = static_cast<int>(s->y);
    int32_t words[4] = {x, y, x + s->box_width, y + s->box_height};
    char* block = new_temp_text(16);
    if (block == nullptr) return (void)push_number(0);
    std::memcpy(block, words, 16);
    push_cell(0, block, nullptr, nullptr, 0);
}

void bi_setspriterect(Node*) {
    ArgCells a(2);
    Sprite* s = arg_sprite(a[0]);
    // Takes either a cell carrying data or a number holding an arena address; fewer than 16 bytes
    // behind it leaves the sprite unchanged. Width is right minus left, height bottom minus top.
    void* p = a[1].data ? a[1].data : arena::pointer_from(cell_number(&a[1]));
    if (s == nullptr || p == nullptr || arena::block_size(p) < 16) return;
    int32_t r[4];
    std::memcpy(r, p, 16);
    s->x = r[0];
    s->y = r[1];
    s->width = r[2] - r[0];
    s->height = r[3] - r[1];
    reshape(*s);
}

void bi_spritesurface(Node*) {
    ArgCells a(1);
    Sprite* s = arg_sprite(a[0]);
    Surface* surface = s != nullptr ? s->live_surface() : nullptr;
    push_number(surface != nullptr ? surface->handle : 0);
}

// Position.

void bi_setspritex(Node*) {
    ArgCells a(2);
    if (Sprite* s = arg_sprite(a[0])) set_position(*s, cell_number(&a[1]), s->y);
}

void bi_setspritey(Node*) {
    ArgCells a(2);
    if (Sprite* s = arg_sprite(a[0])) set_position(*s, s->x, cell_number(&a[1]));
}

void bi_spritepos(Node*) {
    ArgCells a(3);
    Sprite* s = arg_sprite(a[0]);
    if (s == nullptr) return;
    double x = s->x, y = s->y;
    store_number(a[1], x);
    store_number(a[2], y);
}

void bi_movesprite(Node*) {
    ArgCells a(3);
    if (Sprite* s = arg_sprite(a[0])) set_position(*s, cell_number(&a[1]), cell_number(&a[2]));
}

void bi_relmovesprite(Node*) {
    ArgCells a(3);
    Sprite* s = arg_sprite(a[0]);
    // Places the sprite at an offset from its parent's position; a sprite without a live parent
    // does not move.
    Sprite* p = s != nullptr ? sprite_from_handle(s->parent) : nullptr;
    if (p != nullptr) set_position(*s, p->x + cell_number(&a[1]), p->y + cell_number(&a[2]));
}

void bi_offsetsprite(Node*) {
    ArgCells a(3);
    if (Sprite* s = arg_sprite(a[0])) set_position(*s, s->x + cell_number(&a[1]), s->y + cell_number(&a[2]));
}

void bi_adjustspriterect(Node*) {
    // Runs after_move on the unchanged position, which set_position skips when the coordinates are
    // equal.
    ArgCells a(1);
    if (Sprite* s = arg_sprite(a[0])) after_move(*s);
}

// Hierarchy.

void bi_setspriteparent(Node*) {
    ArgCells a(2);
    if (Sprite* s = arg_sprite(a[0])) set_parent(*s, to_uint32(cell_number(&a[1])));
}

void bi_clearspritechildren(Node*) {
    ArgCells a(1);
    // Only the parent's child list is emptied; each former child keeps its parent field and the
    // sprites_with_parent count is unchanged.
    if (Sprite* s = arg_sprite(a[0])) s->children.clear();
}

// Options.

namespace {
// The 64-bit value splits into two words: bits 0-31 go to options and bits 32-63 to options_high,
// so kMirrorY is passed as 0x100000000. The grid entry is refreshed and the sprite reshaped after
// each change.
void apply_options(Sprite& s, uint64_t set) {
    s.options = static_cast<uint32_t>(set);
    s.options_high = static_cast<uint32_t>(set >> 32);
    grid_update_sprite(s);
    reshape(s);
}
uint64_t options_of(const Sprite& s) { return (static_cast<uint64_t>(s.options_high) << 32) | s.options; }
uint64_t arg_options(const Cell& c) { return static_cast<uint64_t>(to_int64(cell_number(&c))); }
}  // namespace

void bi_setspriteoptions(Node*) {
    ArgCells a(2);
    if (Sprite* s = arg_sprite(a[0])) apply_options(*s, arg_options(a[1]));
}

void bi_addspriteoption(Node*) {
    ArgCells a(2);
    Sprite* s = arg_sprite(a[0]);
    uint64_t bits = arg_options(a[1]);
    // Applies only when none of the given bits is set yet; then they are ORed in.
    if (s != nullptr && (options_of(*s) & bits) == 0) apply_options(*s, options_of(*s) | bits);
}

void bi_delspriteoption(Node*) {
    ArgCells a(2);
    Sprite* s = arg_sprite(a[0]);
    uint64_t bits = arg_options(a[1]);
    // Runs only when at least one of the given bits is set, and flips the given bits with XOR.
    if (s != nullptr && (options_of(*s) & bits) != 0) apply_options(*s, options_of(*s) ^ bits);
}

void bi_spriteoptions(Node*) {
    ArgCells a(1);
    Sprite* s = arg_sprite(a[0]);
    push_number(s != nullptr ? static_cast<double>(options_of(*s)) : 0);
}

void bi_processsprites(Node*) {
    ArgCells a(2);
    WorldState& w = world();
    // A nonzero second argument rebuilds the display list now and asks for a re-sort; a nonzero
    // first argument asks for relighting.
    if (cell_number(&a[1]) != 0) {
        w.display_flag = true;
        display_update();
        w.resort_flag = true;
    }
    if (cell_number(&a[0]) != 0) w.relight_flag = true;
}

void bi_calcpixelcheck(Node*) {
    ArgCells a(1);
    // Builds the collision masks now rather than on demand.
    if (Sprite* s = arg_sprite(a[0])) build_all_masks(*s);
}

}  // namespace zal::world
