// The sprite record: an image strip cut into frames, a world position, its
// display and behaviour settings, and its links to the display list, the
// collision grid, its parent and children. A program holds a sprite as the
// arena address of a small token block (see sprite_store.h).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/rect.h"
#include "game/surface.h"

namespace zal::world {

using game::Rect;
using game::Surface;

// Low option word.
constexpr uint32_t kWrapAround = 0x1, kDestroySurface = 0x4, kScreenFixedX = 0x10, kCheckerboard = 0x20,
                   kPushes = 0x40, kScreenFixedY = 0x100, kMovesInView = 0x200, kBounceHorizontal = 0x400,
                   kInactive = 0x1000, kNoFriction = 0x2000, kBounceVertical = 0x4000, kPhysics = 0x10000,
                   kAiMessages = 0x20000, kPixelCollision = 0x100000, kBorderMessage = 0x200000,
                   kCollides = 0x1000000, kDecoration = 0x2000000, kMirrorX = 0x10000000, kKeepInside = 0x20000000;
// High option word.
constexpr uint32_t kMirrorY = 0x1, kStopsVx = 0x2, kClipToParent = 0x10, kStopsVy = 0x20, kSmoothing = 0x100,
                   kHideAtEnd = 0x200, kInversion = 0x1000, kBounceMode = 0x2000, kGreyscale = 0x10000,
                   kBlocksTop = 0x20000, kLineWalk = 0x100000, kBlocksBottom = 0x200000, kIsoTiling = 0x1000000,
                   kBlocksLeft = 0x2000000, kAxisByAxis = 0x10000000, kBlocksRight = 0x20000000;

constexpr int kMaxFrames = 512;
constexpr int kMaxTimers = 15;

struct SpriteTimer {
    uint32_t id = 0;
    int32_t data = 0;
    uint32_t interval = 0;
    uint32_t last = 0;
    int32_t paused = 0;
};

// A frame's collision bitmap, column-major: bit (x % 32) of word
// (x / 32) * height + y.
struct FrameMask {
    int width = 0, height = 0;
    int extent_x = -1, extent_y = -1;    // rightmost and lowest set pixel
    std::vector<uint32_t> words;
    bool test(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return false;
        return (words[static_cast<size_t>(x / 32) * height + y] >> (x % 32)) & 1;
    }
};

struct ChildEntry {
    uint32_t child = 0;
    double offset_x = 0, offset_y = 0;
};

struct Sprite {
    // Fields every processing step and render pass reads come first, so a
    // walk over many sprites touches few cache lines of each.
    uint32_t handle = 0;
    uint32_t options = 0, options_high = 0;
    double x = 0, y = 0;
    double vx = 0, vy = 0;
    double previous_x = 0, previous_y = 0;
    bool listed = false;               // in the display list
    bool moved = false;
    bool solid = true;
    bool frozen = false;
    bool position_pending = true;
    bool full_render = false;
    bool pending_delete = false;       // on the pending-deletion list
    bool dying = false;                // destruction has begun (message 2 may be running)
    bool destroyed = false;            // destroyed; the record waits for a safe point to be freed
    int visible = 1;
    int frame = 0;
    int first_frame = 0, last_frame = 0;
    int loops = -1, loops_done = 0;
    int frame_period = 0;
    uint32_t anim_time = 0;
    int lifetime = 0;
    uint32_t lifetime_start = 0;
    int ai_period = -1;
    uint32_t ai_time = 0;
    uint32_t parent = 0;
    uint32_t surface_handle = 0;       // checked again before use: a shared surface may be freed
    double anim_speed_vel = 0;
    double limit_low = 0, limit_high = 0;
    double acceleration = 0;
    double mass = 0, elasticity = 0, friction = 0;
    double gravity = 0;
    double procedure = 0;
    double auto_scroll_x = 0, auto_scroll_y = 0;
    Surface* surface = nullptr;
    std::vector<Rect> frames;          // one source rectangle per frame
    std::vector<SpriteTimer> timers;
    Rect drawn_box, collision_box;
    int box_width = 0, box_height = 0;
    int width = 0, height = 0;
    Rect clip;
    Rect collide_rect;                 // offsets from the drawn box
    double angle = 0;                  // radians
    int tiles_x = 0, tiles_y = 0;
    std::vector<ChildEntry> children;
    int grid[4] = {-1, -1, -1, -1};    // first column, first row, last column, last row
    std::vector<uint32_t> grid_slots;  // the entry's slot in each of those cells, row by row
    Sprite* next = nullptr;            // creation order
    Sprite* previous = nullptr;
    std::string id, collide;
    uint32_t id_hash = 0;
    std::vector<uint32_t> collide_hashes;
    // The rest.
    int alpha = -1;
    int order = 0;
    int32_t tint = -1;
    int tint_level = 0;
    int light = -1, light_radius = 0;
    int frame_count = 1;
    int colour = 0xFFFF;
    int layer = 0;
    int offset_x = 0, offset_y = 0;    // texture offsets
    double auto_offset_x = 0, auto_offset_y = 0;
    int iso_height = 0;
    int alt_frame = 0, alt_alpha = 0, alt_radius = 0;
    int saved_frame = 0, saved_alpha = 0;
    bool alt_active = false;
    int can_move_x = 0, can_move_y = 0;
    int map_tag = 0;
    int user_data = 0;
    bool owns_surface = false;
    std::vector<FrameMask> masks;      // built on demand, per frame
    int computed_light = -1;
    uint32_t clone_source = 0;
    double slide_memory = 0;
    int slide_direction = 0;
    int32_t serial = 0;
    std::vector<uint32_t> remembered;  // partners of the last blocked-move test

    // Asks the cache for the fields above the rest, ahead of a walk.
    void prefetch() const {
        for (int line = 0; line < kHotLines; ++line) __builtin_prefetch(reinterpret_cast<const char*>(this) + 64 * line);
    }
    static constexpr int kHotLines = 8;

    Surface* live_surface() const { return game::surface_from_handle(surface_handle) == surface ? surface : nullptr; }
    bool alive() const { return !destroyed; }
};

}  // namespace zal::world
