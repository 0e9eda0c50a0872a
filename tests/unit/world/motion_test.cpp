/*
 * Steps sprites with update_sprites and checks the resulting position and speed under gravity,
 * friction, limits, acceleration, borders and options. Further tests cover frame animation,
 * lifetime, wrap-around, collision grid placement and handle reuse. box() places a plain sprite,
 * and steps() calls update_sprites n times at times start, start + period and so on, with a given
 * delta. Each table case sets the global gravity and friction, sets up one sprite, and clears all
 * sprites afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "game/game_context.h"
#include "platform/arena.h"
#include "world/boxes.h"
#include "world/collision_grid.h"
#include "world/motion.h"
#include "world/sprite_setup.h"
#include "world/sprite_store.h"
#include "world/world_state.h"
#include "unit/world/world_fixture.h"

namespace zal::world {
namespace {

class World : public WorldFixture {
protected:
    static Sprite& box(double x, double y, int w, int h) {
        Sprite* s = sprite_create();
        s->x = x;
        s->y = y;
        s->width = w;
        s->height = h;
        compute_boxes(*s);
        return *s;
    }
    static void steps(int n, double delta = 1, uint32_t start = 10, uint32_t period = 10) {
        // With the defaults, the times are 10, 20, 30 and so on, one update per call.
        for (int i = 0; i < n; ++i) update_sprites(start + period * static_cast<uint32_t>(i), true, true, delta);
    }
};

TEST_F(World, MotionAfterStepsOnTheVirtualClock) {
    struct Case {
        const char* name;
        std::function<void(Sprite&)> setup;
        double global_gravity, global_friction, delta;
        int steps;
        double x, y, vx, vy;
    };
    // Traced examples. Friction 0.5 takes vx from 4 to 2 then 1, so x ends at 2 + 1 = 3. Gravity
    // 0.5 with mass 1 raises vy to 1, 2, 3, so y reaches 6. Acceleration 1 takes vx to 2 then 3 (x
    // = 5) and vy to 1 then 2 (y = 3).
    const Case cases[] = {
        {"DELTA 2 doubles the step", [](Sprite& s) { s.vx = 3; }, 0, 0, 2, 1, 6, 0, 3, 0},
        {"plain velocity", [](Sprite& s) { s.vx = 1.5; s.vy = -2; }, 0, 0, 1, 3, 4.5, -6, 1.5, -2},
        {"limits low 2 high 0 stop both axes", [](Sprite& s) { s.vx = 5; s.vy = 1; s.limit_low = 2; }, 0, 0, 1, 2, 0, 0, 0, 0},
        {"limits clamp to the high value", [](Sprite& s) { s.vx = 9; s.vy = -9; s.limit_high = 4; }, 0, 0, 1, 1, 4, -4, 4, -4},
        {"gravity with mass 1", [](Sprite& s) { s.mass = 1; }, 0.5, 0, 1, 3, 0, 6, 0, 3},
        {"gravity scaled by DELTA", [](Sprite& s) { s.mass = 1; }, 0.5, 0, 2, 1, 0, 4, 0, 2},
        {"mass 0 ignores gravity", [](Sprite& s) { s.vx = 1; }, 0.5, 0, 1, 3, 3, 0, 1, 0},
        {"own gravity", [](Sprite& s) { s.mass = 1; s.gravity = 0.25; }, 0, 0, 1, 2, 0, 1.5, 0, 1},
        {"global friction halves the speed", [](Sprite& s) { s.vx = 4; }, 0, 0.5, 1, 2, 3, 0, 1, 0},
        {"option 0x2000 ignores friction", [](Sprite& s) { s.vx = 4; s.options = kNoFriction; }, 0, 0.5, 1, 2, 8, 0, 4, 0},
        {"acceleration feeds both axes", [](Sprite& s) { s.vx = 1; s.acceleration = 1; }, 0, 0, 1, 2, 5, 3, 3, 2},
        {"inactive sprites stay", [](Sprite& s) { s.vx = 1; s.options = kInactive; }, 0, 0, 1, 3, 0, 0, 1, 0},
        {"frozen sprites stay", [](Sprite& s) { s.vx = 1; s.frozen = true; }, 0, 0, 1, 3, 0, 0, 1, 0},
        {"decoration does not move", [](Sprite& s) { s.vx = 1; s.options = kDecoration; }, 0, 0, 1, 3, 0, 0, 1, 0},
        {"kept inside the border on the right",
         [](Sprite& s) { s.x = 225; s.vx = 10; s.options = kKeepInside; }, 0, 0, 1, 1, 225, 0, 0, 0},
        {"bounce mode reflects at the border",
         [](Sprite& s) { s.x = 225; s.vx = 10; s.options = kKeepInside; s.options_high = kBounceMode; }, 0, 0, 1, 1, 225, 0, -10, 0},
        {"elasticity -0.5 halves the reflected speed",
         [](Sprite& s) { s.x = 225; s.vx = 10; s.options = kKeepInside; s.elasticity = -0.5; }, 0, 0, 1, 1, 225, 0, -5, 0},
        {"a gravity move past the border bottom is blocked (305, 307, blocked, 309)",
         [](Sprite& s) { s.y = 305; s.mass = 1; s.options = kKeepInside; }, 1, 0, 1, 3, 0, 309, 0, 2},
    };
    for (const Case& c : cases) {
        world().gravity = c.global_gravity;
        world().friction = c.global_friction;
        Sprite& s = box(0, 0, 10, 10);
        c.setup(s);
        // Boxes are recomputed after the setup, which may move the sprite, for example to x 225.
        compute_boxes(s);
        uint32_t h = s.handle;
        steps(c.steps, c.delta);
        Sprite* after = sprite_from_handle(h);
        ASSERT_NE(after, nullptr) << c.name;
        EXPECT_DOUBLE_EQ(after->x, c.x) << c.name;
        EXPECT_DOUBLE_EQ(after->y, c.y) << c.name;
        EXPECT_DOUBLE_EQ(after->vx, c.vx) << c.name;
        EXPECT_DOUBLE_EQ(after->vy, c.vy) << c.name;
        clear_all_sprites();
    }
}

TEST_F(World, AnimationRunsBackwardsAndStopsAfterItsLoops) {
    Surface* strip = game::surface_create(80, 10);
    Sprite& s = box(0, 0, 10, 10);
    uint32_t h = s.handle;
    setup_image(h, strip, true, -1, 8, 10, 0, false);
    Sprite* p = sprite_from_handle(h);
    p->first_frame = 5;
    p->last_frame = 2;
    p->loops = 1;
    p->frame = 5;
    std::vector<int> seen;
    for (uint32_t now = 10; now <= 60; now += 10) {
        update_sprites(now, false, false, 1);
        seen.push_back(sprite_from_handle(h)->frame);
    }
    // first_frame lies above last_frame, so frames run down from 5 to 2. After the single loop,
    // the frame stays at 2 and frame_period drops to 0.
    EXPECT_EQ(seen, (std::vector<int>{4, 3, 2, 2, 2, 2}));
    EXPECT_EQ(sprite_from_handle(h)->frame_period, 0);
}

TEST_F(World, LifetimeDestroysTheSprite) {
    Sprite& s = box(0, 0, 10, 10);
    uint32_t h = s.handle;
    s.lifetime = 25;
    s.lifetime_start = 0;
    // With lifetime 25 from start 0, the sprite is alive at time 20 and gone at 30.
    update_sprites(20, true, true, 1);
    EXPECT_NE(sprite_from_handle(h), nullptr);
    update_sprites(30, true, true, 1);
    EXPECT_EQ(sprite_from_handle(h), nullptr);
    EXPECT_EQ(live_sprite_count(), 0);
}

TEST_F(World, WrapAroundReentersOnTheOtherSide) {
    Sprite& s = box(236, 0, 10, 10);
    s.vx = 10;
    s.options = kWrapAround;
    uint32_t h = s.handle;
    steps(1);
    // From 236, moving 10 carries the sprite past the right edge, and it reappears at x 1.
    EXPECT_DOUBLE_EQ(sprite_from_handle(h)->x, 1);
}

TEST_F(World, GridLeavesOutRectanglesOutsideIt) {
    world().grid.reset(32, 4, 4);
    Sprite& inside = box(0, 0, 10, 10);
    Sprite& outside = box(200, 0, 10, 10);
    for (Sprite* s : {&inside, &outside}) {
        s->options = kCollides;
        set_id(*s, "x");
    }
    EXPECT_GE(inside.grid[0], 0);
    // After the reset, a sprite at x 200 lies outside the grid, so its first cell index is -1,
    // while the sprite at the origin gets a cell.
    EXPECT_EQ(outside.grid[0], -1);
}

}  // namespace
}  // namespace zal::world

namespace zal::world {
namespace {

// Creating and destroying many sprites reuses the token blocks: a second
// round adds almost nothing past the addresses of the first (the arena
// keeps some freed blocks back for a while) and nothing stays live.
TEST_F(World, HandlesAreReusedAfterDestruction) {
    constexpr int kCount = 100000;
    std::vector<uint32_t> first;
    for (int round = 0; round < 2; ++round) {
        std::vector<uint32_t> handles;
        // Every handle comes from a fresh sprite_create; only the handles are kept.
        for (int i = 0; i < kCount; ++i) handles.push_back(sprite_create()->handle);
        clear_all_sprites();
        EXPECT_EQ(live_sprite_count(), 0);
        EXPECT_EQ(sprite_from_handle(handles.front()), nullptr);
        std::sort(handles.begin(), handles.end());
        if (round == 0) first = handles;
        else EXPECT_LT(static_cast<int64_t>(handles.back()) - first.back(), (first.back() - first.front()) / 20);
    }
}

}  // namespace
}  // namespace zal::world
