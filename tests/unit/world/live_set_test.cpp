#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/arena.h"
#include "world/live_set.h"

namespace zal::world {
namespace {

struct Record {
    uint32_t handle = 0;
    int value = 0;
};

// Rounds of creating and freeing in a scattered order: after each, every
// kept handle finds its own record and every freed one finds nothing, so
// removal never breaks the lookup of a record stored past it.
TEST(LiveSet, FindsExactlyTheKeptRecordsThroughManyRemovals) {
    arena::init();
    LiveSet<Record> set;
    std::vector<Record*> kept;
    std::vector<uint32_t> freed;
    uint32_t seed = 1;
    for (int round = 0; round < 6; ++round) {
        for (int i = 0; i < 3000; ++i) {
            Record* r = set.create();
            ASSERT_NE(r, nullptr);
            r->value = round * 10000 + i;
            kept.push_back(r);
        }
        std::vector<Record*> still;
        for (Record* r : kept) {
            seed = seed * 1103515245u + 12345u;
            if ((seed >> 16) % 3 == 0) {
                freed.push_back(r->handle);
                set.retire(r);
            } else {
                still.push_back(r);
            }
        }
        kept.swap(still);
        set.enter_walk();
        set.flush([](Record*) {});
        EXPECT_TRUE(set.has_retired()) << "nothing is freed while a walk runs";
        set.leave_walk();
        set.flush([](Record*) {});
        for (Record* r : kept) ASSERT_EQ(set.find(r->handle), r);
        for (uint32_t h : freed) ASSERT_EQ(set.find(h), nullptr);
        freed.clear();
    }
    EXPECT_EQ(set.find(0), nullptr);
}

}  // namespace
}  // namespace zal::world
