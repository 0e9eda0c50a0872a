#include <gtest/gtest.h>

#include "game/game_context.h"
#include "game/lifecycle.h"

namespace zal::game {
namespace {

// Suspension state after each activation change, from a starting state:
// losing the window's activation suspends unless g_suspend did; regaining
// it resumes unless g_suspend did.
TEST(Suspension, ActivationChangesKeepTheProgramsOwnSuspension) {
    struct Case {
        int start;
        bool active;
        int expected;
    } cases[] = {
        {0, false, 1}, {1, false, 1}, {2, false, 2},
        {1, true, 0},  {0, true, 0},  {2, true, 2},
    };
    for (const Case& c : cases) {
        game().suspension = c.start;
        game_window_activated(c.active);
        EXPECT_EQ(game().suspension, c.expected) << "from " << c.start << (c.active ? " regained" : " lost");
    }
    game().suspension = 0;
}

}  // namespace
}  // namespace zal::game
