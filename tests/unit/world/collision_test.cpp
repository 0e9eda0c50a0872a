/*
 * Checks how moving sprites meet other sprites and fixed grid rectangles. The fixture's box()
 * makes a 10 x 10 colliding sprite with its own id and the list of ids it collides with. Table
 * cases run one update_sprites step, with a mover at x 0 moving 5 toward a partner at x 12. They
 * compare position and speed after the resolution chosen by the sprites' options. Other tests call
 * contacts_in and sprites_at directly, against test rectangles, grid entries and pixel masks.
 */
#include <gtest/gtest.h>

#include <functional>

#include "game/game_context.h"
#include "platform/arena.h"
#include "registry/registry.h"
#include "world/boxes.h"
#include "world/collision.h"
#include "world/collision_grid.h"
#include "world/motion.h"
#include "world/sprite_setup.h"
#include "world/sprite_store.h"
#include "world/world_state.h"
#include "unit/world/world_fixture.h"

namespace zal::world {
namespace {

class Collisions : public WorldFixture {
protected:
    static Sprite& box(double x, double y, const char* id, const char* collides) {
        Sprite* s = sprite_create();
        s->x = x;
        s->y = y;
        s->width = s->height = 10;
        s->options = kCollides;
        set_id(*s, id);
        set_collide(*s, collides);
        // Boxes are computed last, so they match the position and size just set.
        compute_boxes(*s);
        return *s;
    }
};

TEST_F(Collisions, ResolutionsOfAMoverHittingAWall) {
    struct Case {
        const char* name;
        std::function<void(Sprite& mover, Sprite& wall)> setup;
        double x, vx;
    };
    // At speed 5, the mover would span 5 to 15 and overlap the wall at 12. A blocking resolution
    // puts it back at 0, while a pass-through leaves it at 5.
    const Case cases[] = {
        {"a solid wall blocks and keeps the speed", [](Sprite&, Sprite&) {}, 0, 5},
        {"a wall with 0x2 stops the speed too", [](Sprite&, Sprite& w) { w.options_high = kStopsVx; }, 0, 0},
        {"a wall that is not solid lets it through", [](Sprite&, Sprite& w) { w.solid = false; }, 5, 5},
        {"bounce mode reflects", [](Sprite& m, Sprite&) { m.options_high = kBounceMode; }, 0, -5},
        {"ids that do not name each other never meet", [](Sprite& m, Sprite&) { set_collide(m, "other"); }, 5, 5},
        {"a list of two ids with blanks matches", [](Sprite& m, Sprite&) { set_collide(m, "other , wall"); }, 0, 5},
    };
    for (const Case& c : cases) {
        Sprite& mover = box(0, 0, "mover", "wall");
        // The wall's own collide list is empty, so the mover's list alone decides whether they
        // meet.
        Sprite& wall = box(12, 0, "wall", "");
        mover.vx = 5;
        c.setup(mover, wall);
        uint32_t h = mover.handle;
        update_sprites(10, true, true, 1);
        Sprite* after = sprite_from_handle(h);
        ASSERT_NE(after, nullptr) << c.name;
        EXPECT_DOUBLE_EQ(after->x, c.x) << c.name;
        EXPECT_DOUBLE_EQ(after->vx, c.vx) << c.name;
        // Sprites are cleared after each case, so the next mover and wall start alone.
        clear_all_sprites();
    }
}

// The mover (0, 0, vx 5) meets a 10 x 10 partner at x 12 in its first
// step; one step later both positions and speeds are as the resolution left
// them (the partner moves in the same step, after the mover).
TEST_F(Collisions, FourResolutionsMoveAndTurnBothSprites) {
    struct Case {
        const char* name;
        std::function<void(Sprite& mover, Sprite& partner)> setup;
        double mover_x, mover_vx, partner_x, partner_vx;
    };
    // The push results match an elastic collision. With masses 3 and 1, the mover keeps (3 - 1) /
    // (3 + 1) x 5 = 2.5. The partner gets 2 x 3 / 4 x 5 = 7.5, taking it from 12 to 19.5. Equal
    // masses hand the whole 5 to the partner.
    const Case cases[] = {
        {"block: back to the start, speed kept", [](Sprite&, Sprite&) {}, 0, 5, 12, 0},
        {"bounce: back to the start, speed reflected", [](Sprite& m, Sprite&) { m.options_high = kBounceMode; }, 0, -5,
         12, 0},
        {"push: equal masses trade speeds, the partner moves on away",
         [](Sprite& m, Sprite& p) {
             m.options |= kPushes;
             m.mass = p.mass = 1;
         },
         0, 0, 17, 5},
        {"push: a light partner moves away faster",
         [](Sprite& m, Sprite& p) {
             m.options |= kPushes;
             m.mass = 3;
             p.mass = 1;
         },
         0, 2.5, 19.5, 7.5},
        {"slide: blocked, then one pixel away from the partner",
         [](Sprite& m, Sprite&) {
             m.options |= kPhysics;
             m.mass = 1;
             m.slide_direction = 1;
         },
         -1, 5, 12, 0},
    };
    for (const Case& c : cases) {
        Sprite& mover = box(0, 0, "mover", "wall");
        Sprite& partner = box(12, 0, "wall", "");
        mover.vx = 5;
        c.setup(mover, partner);
        uint32_t hm = mover.handle, hp = partner.handle;
        update_sprites(10, true, true, 1);
        Sprite* m = sprite_from_handle(hm);
        Sprite* p = sprite_from_handle(hp);
        ASSERT_TRUE(m != nullptr && p != nullptr) << c.name;
        EXPECT_DOUBLE_EQ(m->x, c.mover_x) << c.name;
        EXPECT_DOUBLE_EQ(m->vx, c.mover_vx) << c.name;
        EXPECT_DOUBLE_EQ(p->x, c.partner_x) << c.name;
        EXPECT_DOUBLE_EQ(p->vx, c.partner_vx) << c.name;
        // No resolution may turn horizontal motion into vertical speed.
        EXPECT_DOUBLE_EQ(m->vy, 0) << c.name;
        EXPECT_DOUBLE_EQ(p->vy, 0) << c.name;
        clear_all_sprites();
    }
}

TEST_F(Collisions, FallingOntoAPlatformIsBlockedFromTheSecondTest) {
    // The faller's bottom starts at 10, three pixels above the floor's top at 13.
    world().gravity = 1;
    Sprite& faller = box(0, 0, "faller", "floor");
    faller.mass = 1;
    Sprite& floor = box(0, 13, "floor", "");
    (void)floor;
    uint32_t h = faller.handle;
    std::vector<double> ys;
    for (uint32_t now = 10; now <= 60; now += 10) {
        update_sprites(now, true, true, 1);
        ys.push_back(sprite_from_handle(h)->y);
    }
    // Step 1 falls to 2; step 2 overlaps the floor once (resolved back to
    // 2); from then on the same contact blocks the gravity move.
    EXPECT_EQ(ys.front(), 2);
    // y never passes 3, where the faller's bottom reaches the floor's top at 13.
    for (double y : ys) EXPECT_LE(y, 3);
    // The last two positions are equal, so the faller has come to rest.
    EXPECT_EQ(ys.back(), ys[ys.size() - 2]);
}

TEST_F(Collisions, StaticRectangleIsFoundWithItsCorner) {
    Sprite& s = box(0, 0, "s", "block");
    GridEntry e;
    e.id_hash = name_hash("block");
    e.rect = {20, 30, 40, 50};
    // The entry is added to every cell its rectangle covers, so a test rectangle over any of those
    // cells can find it.
    CellRange r = world().grid.range(e.rect);
    for (int row = r.first_row; row <= r.last_row; ++row)
        for (int col = r.first_col; col <= r.last_col; ++col) world().grid.add(col, row, e);
    std::vector<Contact> found;
    // Moved to (25, 35), the 10 x 10 sprite overlaps the rectangle starting at (20, 30). The
    // contact has partner 0 and carries the rectangle that was found.
    contacts_in(s, test_rect_at(s, 25, 35), true, found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].partner, 0u);
    EXPECT_EQ(found[0].rect.left, 20);
    EXPECT_EQ(found[0].rect.top, 30);
    found.clear();
    // At the origin, the sprite is clear of the rectangle.
    contacts_in(s, test_rect_at(s, 0, 0), true, found);
    EXPECT_TRUE(found.empty());
}

TEST_F(Collisions, PixelMasksIgnoreTransparentCorners) {
    // A 10 x 10 frame whose left half is the colour key.
    Surface* strip = game::surface_create(10, 10);
    strip->key = 0xF81F;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) strip->row(y)[x] = x < 5 ? 0xF81F : 0x07E0;
    Sprite& a = box(0, 0, "a", "b");
    Sprite& b = box(0, 0, "b", "");
    uint32_t ha = a.handle, hb = b.handle;
    for (uint32_t h : {ha, hb}) {
        setup_image(h, strip, false, -1, 1, 0, 0, false);
        Sprite* s = sprite_from_handle(h);
        // Pixel collision is switched on for both sprites once their images are set.
        s->options |= kPixelCollision;
    }
    Sprite& sa = *sprite_from_handle(ha);
    std::vector<Contact> found;
    // B's opaque half spans x 5..9; A placed at -5 has its opaque half on 0..4.
    contacts_in(sa, test_rect_at(sa, -5, 0), true, found);
    EXPECT_TRUE(found.empty());
    // At -1, A's opaque half spans 4 to 8 and overlaps B's 5 to 9, so exactly one contact is
    // found.
    contacts_in(sa, test_rect_at(sa, -1, 0), true, found);
    EXPECT_EQ(found.size(), 1u);
    std::vector<uint32_t> at;
    // Both sprites sit at 0, so the point (2, 2) falls on their transparent halves, and (7, 2)
    // falls on both opaque halves.
    sprites_at({2, 2, 0, 0}, true, false, at);
    EXPECT_TRUE(at.empty()) << "a transparent pixel is not a hit";
    sprites_at({7, 2, 0, 0}, true, false, at);
    EXPECT_EQ(at.size(), 2u);
    game::surface_release(strip);
}

}  // namespace
}  // namespace zal::world
