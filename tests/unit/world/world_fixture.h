// A world on a 240 x 320 display with no gravity or friction, the border
// at the display's edges and a 32-pixel collision grid; sprites are
// cleared after each test.
#pragma once
#include <gtest/gtest.h>

#include "game/game_context.h"
#include "platform/arena.h"
#include "world/sprite_store.h"
#include "world/world_state.h"

namespace zal::world {

class WorldFixture : public ::testing::Test {
protected:
    void SetUp() override {
        arena::init();
        game::game().width = 240;
        game::game().height = 320;
        WorldState& w = world();
        w.gravity = w.friction = 0;
        w.border = {0, 0, 240, 320};
        w.grid.reset(32, 128, 128);
    }
    void TearDown() override { clear_all_sprites(); }
};

}  // namespace zal::world
