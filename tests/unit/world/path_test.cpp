/*
 * Tests the route search and the path store. The table-driven test calls find_route directly on a
 * SearchArea for an 8 x 8 sprite at the origin. It checks the result flag, the point count, and
 * that every point is clear of blockers and the last one lies within one step of the target. The
 * Paths fixture builds a world, creates 8 x 8 sprites with ids and collide lists, and attaches
 * paths with an 8-pixel step and eight directions. Its tests drive advance_paths one call at a
 * time and watch the sprite and the path handles.
 */
#include <gtest/gtest.h>

#include "game/game_context.h"
#include "platform/arena.h"
#include "world/boxes.h"
#include "world/path_search.h"
#include "world/path_store.h"
#include "world/sprite_setup.h"
#include "world/sprite_store.h"
#include "world/world_state.h"

namespace zal::world {
namespace {

using game::Rect;

TEST(RouteSearch, RoutesOnAGrid) {
    struct Case {
        const char* name;
        int tx, ty, step;
        const char* directions;
        std::vector<Rect> blockers;
        bool found;
        int points;                     // -1: not checked
    };
    // Sprite 8 x 8 starting at (0, 0).
    const Rect wall{40, -100, 48, 100};
    // Counts follow the step: east to x 80 with step 8 visits 0, 8, ..., 80, which is 11 points,
    // and the diagonal to (40, 40) takes five se steps, 6 points. The boxed-in blockers sit 4
    // pixels off each side of the sprite, so every 8-pixel step overlaps one of them. In the last
    // case the target lies inside a closed ring the sprite cannot enter.
    const Case cases[] = {
        {"straight east", 80, 0, 8, " n e s w ", {}, true, 11},
        {"diagonal only", 40, 40, 8, " se ", {}, true, 6},
        {"target within one step gives the start alone", 3, -2, 8, " n e s w ", {}, true, 1},
        {"around a wall", 80, 0, 8, " nw n ne e se s sw w ", {wall}, true, -1},
        {"a bare letter allows no direction", 0, 40, 8, "s", {}, false, 0},
        {"step 0 finds nothing", 0, 40, 0, " s ", {}, false, 0},
        {"boxed in: the open list runs dry",
         80, 0, 8, " n e s w ",
         {{-16, -16, 24, -4}, {-16, 12, 24, 24}, {-16, -16, -4, 24}, {12, -16, 24, 24}}, false, 0},
        {"target walled off: the cap ends the search",
         200, 200, 8, " n e s w ",
         {{160, 160, 240, 168}, {160, 232, 240, 240}, {160, 160, 168, 240}, {232, 160, 240, 240}}, false, 0},
    };
    for (const Case& c : cases) {
        SearchArea area{8, 8, c.blockers};
        std::vector<RoutePoint> route;
        // The last argument, 20000, is the cap that the walled-off case runs into.
        const bool found = find_route(0, 0, c.tx, c.ty, c.step, c.directions, area, route, 20000);
        EXPECT_EQ(found, c.found) << c.name;
        if (c.points >= 0) {
            EXPECT_EQ(static_cast<int>(route.size()), c.points) << c.name;
        }
        if (!found) continue;
        ASSERT_FALSE(route.empty()) << c.name;
        EXPECT_EQ(route.front().x, 0) << c.name;
        EXPECT_EQ(route.front().y, 0) << c.name;
        // A found route need only end within one step of the target on each axis, which is why the
        // target at (3, -2) gets the start alone.
        EXPECT_LT(std::abs(route.back().x - c.tx), c.step) << c.name;
        EXPECT_LT(std::abs(route.back().y - c.ty), c.step) << c.name;
        for (const RoutePoint& p : route) EXPECT_FALSE(area.blocked(p.x, p.y)) << c.name << " at " << p.x << "," << p.y;
    }
}

class Paths : public ::testing::Test {
protected:
    // Each test gets a 240 x 320 border and a grid reset with 32-pixel cells; arena::init runs
    // first.
    void SetUp() override {
        arena::init();
        WorldState& w = world();
        w.border = {0, 0, 240, 320};
        w.grid.reset(32, 128, 128);
    }
    void TearDown() override {
        clear_paths();
        clear_all_sprites();
    }
    // The boxes are computed only after position, size, id and collide list are set.
    static Sprite& box(double x, double y, const char* id, const char* collides) {
        Sprite* s = sprite_create();
        s->x = x;
        s->y = y;
        s->width = s->height = 8;
        set_id(*s, id);
        set_collide(*s, collides);
        compute_boxes(*s);
        return *s;
    }
    static Path& path_to(Sprite& s, int tx, int ty) {
        Path* p = path_create(s.handle);
        p->target_x = tx;
        p->target_y = ty;
        p->step = 8;
        p->directions = " nw n ne e se s sw w ";
        return *p;
    }
};

TEST_F(Paths, FollowsTheRouteAndEndsByItself) {
    Sprite& s = box(0, 0, "mover", "");
    const uint32_t h = path_to(s, 24, 0).handle;
    advance_paths();   // search only
    EXPECT_EQ(s.x, 0);
    // After the search, each call moves the sprite to the next route point, starting with the
    // start itself; the call that reaches (24, 0) also removes the path.
    const double xs[] = {0, 8, 16, 24};
    for (double x : xs) {
        ASSERT_NE(path_from_handle(h), nullptr);
        advance_paths();
        EXPECT_EQ(s.x, x);
    }
    EXPECT_EQ(path_from_handle(h), nullptr);
}

TEST_F(Paths, APointTakenWhileMovingSendsTheRouteBackToTheSearch) {
    // The mover collides with sprites whose id is rock. The rock appears only after the route to
    // (64, 0) was searched, so that route runs through it.
    Sprite& s = box(0, 0, "mover", "rock");
    const uint32_t h = path_to(s, 64, 0).handle;
    advance_paths();
    advance_paths();   // on the start
    Sprite& rock = box(24, 0, "rock", "");
    advance_paths();
    advance_paths();   // (8, 0) and (16, 0) are still free
    EXPECT_EQ(s.x, 16);
    advance_paths();   // (24, 0) meets the rock: route discarded, the sprite stays
    EXPECT_EQ(s.x, 16);
    EXPECT_FALSE(path_from_handle(h)->has_route);
    // Once the route is dropped the search runs again; for up to 100 calls the mover's 8 x 8 box
    // must never overlap the rock's drawn box, and it must still end at (64, 0).
    for (int i = 0; i < 100 && path_from_handle(h) != nullptr; ++i) {
        advance_paths();
        const Rect r{static_cast<int>(s.x), static_cast<int>(s.y), static_cast<int>(s.x) + 8, static_cast<int>(s.y) + 8};
        EXPECT_FALSE(r.left < rock.drawn_box.right && rock.drawn_box.left < r.right && r.top < rock.drawn_box.bottom &&
                     rock.drawn_box.top < r.bottom);
    }
    EXPECT_EQ(path_from_handle(h), nullptr);
    EXPECT_EQ(s.x, 64);
    EXPECT_EQ(s.y, 0);
}

TEST_F(Paths, HandlesAreCheckedAndOrphansDropped) {
    // Numbers that name no path give null.
    EXPECT_EQ(path_from_number(12345), nullptr);
    EXPECT_EQ(path_from_number(-1), nullptr);
    Sprite& a = box(0, 0, "a", "");
    Sprite& b = box(0, 0, "b", "");
    Sprite& c = box(0, 0, "c", "");
    const uint32_t pa = path_to(a, 80, 0).handle, pb = path_to(b, 80, 0).handle, pc = path_to(c, 80, 0).handle;
    // Each new path goes after the first one.
    EXPECT_EQ(path_handles(), (std::vector<uint32_t>{pa, pc, pb}));
    EXPECT_EQ(path_of_sprite(b.handle)->handle, pb);
    // Removing the same handle twice is allowed.
    path_remove(pc);
    path_remove(pc);
    EXPECT_EQ(path_from_handle(pc), nullptr);
    // Destroying b leaves its path without a sprite; the next advance_paths drops it, and with pc
    // removed only pa is left.
    sprite_destroy(b.handle);
    advance_paths();
    EXPECT_EQ(path_handles(), (std::vector<uint32_t>{pa}));
}

}  // namespace
}  // namespace zal::world
