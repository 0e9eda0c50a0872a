/*
 * These tests check block_containing, which maps any address to the live arena block that holds it
 * and reports that block's start and requested size. Blocks from 1 to 200000 bytes are probed at
 * their first, middle and last byte and one byte beyond each end, then again once freed. A
 * zero-byte block, null and a stack address must all report nothing.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/arena.h"

namespace zal::arena {
namespace {

struct Probe {
    const char* what;
    long offset;       // from the block's start
    bool inside;
};

// Start and size are compared only for probes found inside a block; for the others only the false
// result is checked.
void expect_probes(void* block, size_t size, const Probe* probes, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(probes[i].what);
        void* start = nullptr;
        size_t found = 0;
        bool inside = block_containing(static_cast<char*>(block) + probes[i].offset, &start, &found);
        EXPECT_EQ(inside, probes[i].inside);
        if (inside) {
            EXPECT_EQ(start, block);
            EXPECT_EQ(found, size);
        }
    }
}

TEST(ArenaContaining, FindsTheBlockOfAnInteriorByteAndNothingPastItsRequestedSize) {
    ASSERT_TRUE(init());
    Heap* heap = heap_create();
    for (size_t size : {size_t(1), size_t(13), size_t(100), size_t(70000), size_t(200000)}) {
        SCOPED_TRACE(size);
        void* block = alloc(heap, size);
        ASSERT_NE(block, nullptr);
        // For size 13, last is 12 and the probes land at offsets 0, 12, 6, 13 and -1. The -1
        // offset is why offsets are signed.
        const long last = static_cast<long>(size) - 1;
        const Probe probes[] = {
            {"first byte", 0, true},
            {"last byte", last, true},
            {"middle", last / 2, true},
            {"one past the end", last + 1, false},
            {"one before the start", -1, false},
        };
        expect_probes(block, size, probes, std::size(probes));
        free(block);
        void* start;
        size_t found;
        // After free, even the block's own first byte belongs to no block.
        EXPECT_FALSE(block_containing(block, &start, &found)) << "freed";
    }
    void* empty = alloc(heap, 0);
    void* start;
    size_t found;
    EXPECT_FALSE(block_containing(empty, &start, &found)) << "a block of 0 bytes holds no byte";
    EXPECT_FALSE(block_containing(nullptr, &start, &found));
    int outside = 0;
    EXPECT_FALSE(block_containing(&outside, &start, &found));
    heap_destroy(heap);
}

}  // namespace
}  // namespace zal::arena
