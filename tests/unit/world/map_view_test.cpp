/*
 * Checks the map view in four areas: how moving the origin raises redraw flags, per-sprite light
 * computed from nearby lamps, layer settings copied onto sprites, and isometric draw order. The
 * fixture resets the origin and the map view around each test. relight() raises the display,
 * resort and relight flags before running display_update and map_relight, so both passes recompute
 * everything.
 */
#include <gtest/gtest.h>

#include "game/game_context.h"
#include "platform/arena.h"
#include "world/boxes.h"
#include "world/display_list.h"
#include "world/map_view.h"
#include "world/sprite_store.h"
#include "world/world_state.h"
#include "unit/world/world_fixture.h"

namespace zal::world {
namespace {

class MapViewTest : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        // The origin lives in the shared world state, so it is reset on both sides of each test.
        world().origin_x = world().origin_y = 0;
        map_view_reset();
    }
    void TearDown() override {
        WorldFixture::TearDown();
        map_view_shut();
        world().origin_x = world().origin_y = 0;
    }
    static Sprite& box(double x, double y, int size = 10) {
        Sprite* s = sprite_create();
        s->x = x;
        s->y = y;
        s->width = s->height = size;
        compute_boxes(*s);
        return *s;
    }
    static void relight() {
        WorldState& w = world();
        w.display_flag = w.resort_flag = w.relight_flag = true;
        display_update();
        map_relight();
    }
};

TEST_F(MapViewTest, OriginRaisesFlagsOnlyForAVisibleMove) {
    struct Case {
        const char* name;
        double from, to;
        bool raised;
    };
    // 10.5 to 10.0 raises nothing, yet 10 to 10.25 raises the display and relight flags and marks
    // the back buffer dirty.
    const Case cases[] = {
        {"same value", 10, 10, false},
        {"within the same whole pixel down to it", 10.5, 10.0, false},
        {"to the next pixel", 10, 11, true},
        {"a fraction away", 10, 10.25, true},
    };
    for (const Case& c : cases) {
        WorldState& w = world();
        w.origin_x = c.from;
        w.display_flag = w.relight_flag = false;
        map_view().back_dirty = false;
        set_origin(w.origin_x, c.to);
        EXPECT_EQ(w.origin_x, c.to) << c.name;
        EXPECT_EQ(w.display_flag, c.raised) << c.name;
        EXPECT_EQ(w.relight_flag, c.raised) << c.name;
        EXPECT_EQ(map_view().back_dirty, c.raised) << c.name;
    }
}

TEST_F(MapViewTest, LightFallsOffWithTheSumOfAxisDistances) {
    // Ambient light is 40. The near sprite, halfway out at 50 of the radius 100, gets 140. The
    // edge sprite, at the full radius, gets only the ambient 40.
    map_view().light_level = 40;
    Sprite& lamp = box(100, 100);
    lamp.light = 200;
    lamp.light_radius = 100;
    Sprite& near = box(130, 120);    // 30 + 20 = 50 away
    Sprite& edge = box(160, 140);    // exactly 100 away
    Sprite& far = box(200, 200);
    relight();
    EXPECT_EQ(lamp.computed_light, 200);
    EXPECT_EQ(near.computed_light, 140);
    EXPECT_EQ(edge.computed_light, 40);
    EXPECT_EQ(far.computed_light, 40);
    // sprite_light_level is 255 minus the computed light here: 255 - 40 = 215, and the clamped
    // lamp below gives 255 - 255 = 0.
    EXPECT_EQ(sprite_light_level(far), 215);
    EXPECT_TRUE(world().relight_flag);   // recomputed at every pass while a light shines

    Sprite& second = box(100, 110);       // two lights: the sum is clamped at 255
    second.light = 250;
    second.light_radius = 100;
    relight();
    EXPECT_EQ(lamp.computed_light, 255);
    EXPECT_EQ(sprite_light_level(lamp), 0);
}

TEST_F(MapViewTest, LightingOffLeavesSpritesUnlit) {
    Sprite& lamp = box(100, 100);
    lamp.light = 200;
    lamp.light_radius = 100;
    Sprite& near = box(110, 100);
    // light_level is never set here, and sprite_light_level then returns -1 for every sprite, the
    // lamp included.
    relight();
    EXPECT_EQ(sprite_light_level(near), -1);
    EXPECT_EQ(sprite_light_level(lamp), -1);
}

TEST_F(MapViewTest, LightWithoutRadiusLightsOnlyItself) {
    map_view().light_level = 10;
    Sprite& lamp = box(100, 100);
    lamp.light = 200;
    Sprite& same_place = box(100, 100);
    relight();
    EXPECT_EQ(lamp.computed_light, 200);
    // Without a light_radius, the lamp's light reaches no other sprite, even one at the same
    // place, which keeps the ambient 10.
    EXPECT_EQ(same_place.computed_light, 10);
}

TEST_F(MapViewTest, SpriteTakesItsLayersSettings) {
    Sprite& s = box(0, 0);
    set_sprite_layer(s, 3);   // no record yet: only the number
    EXPECT_EQ(s.layer, 3);
    EXPECT_EQ(s.order, 0);
    EXPECT_EQ(s.visible, 1);
    map_view().layers.push_back({3, 5, 0, 1.5, 0, 0.5, 0});
    // Once a record for layer 3 exists, its order, visibility, offset and scroll are copied to the
    // sprite, and a resort is requested.
    set_sprite_layer(s, 3);
    EXPECT_EQ(s.order, 5);
    EXPECT_EQ(s.visible, 0);
    EXPECT_EQ(s.auto_offset_x, 1.5);
    EXPECT_EQ(s.auto_scroll_x, 0.5);
    EXPECT_TRUE(world().resort_flag);
}

TEST_F(MapViewTest, IsoDisplaySortsByDepthAndDrawsOrderedSpritesLast) {
    map_view().iso = true;
    Sprite& top_most = box(10, 5);
    top_most.order = 1;
    compute_boxes(top_most);
    Sprite& low = box(20, 200);
    Sprite& high = box(30, 50);
    Sprite& behind = box(40, 20);
    behind.order = -1;
    Sprite& hidden = box(50, 60);
    hidden.visible = 0;
    world().origin_y = 10;
    relight();
    // Order -1 comes first and order 1 last. The rest go by depth, so high at y 50 precedes low at
    // y 200, and the invisible sprite is never listed.
    const std::vector<Sprite*> expected = {&behind, &high, &low, &top_most};
    EXPECT_EQ(world().display, expected);
    EXPECT_FALSE(hidden.listed);
}

}  // namespace
}  // namespace zal::world
