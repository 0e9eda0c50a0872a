/*
 * These tests exercise an arena allocator whose heaps hand out blocks from one region. Each block
 * must be 16-byte aligned, zeroed, and must report its exact requested size and its heap.
 * block_size works as the liveness probe throughout: it gives a size only at the start of a live
 * block and -1 for interior, freed, foreign or arbitrary addresses. Each fixture test gets a heap
 * after init succeeds and destroys it at teardown. Realloc, destroy, double free, a random model,
 * threads, text copies and pointer-number conversion are all checked against these rules.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "platform/arena.h"

namespace zal::arena {
namespace {

// Returns true when n is 0.
bool all_zero(const void* p, size_t n) {
    auto* bytes = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i)
        if (bytes[i]) return false;
    return true;
}

class ArenaTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(init());
        heap = heap_create();
        ASSERT_NE(heap, nullptr);
    }
    // A test that destroys heap itself either relies on a second destroy being ignored or assigns
    // a new heap, which this then destroys.
    void TearDown() override { heap_destroy(heap); }
    Heap* heap = nullptr;
};

TEST_F(ArenaTest, BlocksAreLowAlignedZeroedAndKnowTheirExactSize) {
    // The sizes straddle 16, 32768 and 65536 and reach 3 MiB. Size 0 must still return a non-null
    // block.
    const size_t sizes[] = {0, 1, 15, 16, 17, 100, 1000, 20000, 32768, 32769, 65536, 100000, size_t(3) << 20};
    std::vector<void*> blocks;
    for (size_t size : sizes) {
        SCOPED_TRACE(size);
        void* p = alloc(heap, size);
        ASSERT_NE(p, nullptr);
        auto address = reinterpret_cast<uintptr_t>(p);
        // Every block, including its end, must lie below 2^31.
        EXPECT_LT(address + size, uintptr_t(1) << 31);
        EXPECT_EQ(address % 16, 0u);
        EXPECT_TRUE(contains(p));
        EXPECT_EQ(block_size(p), static_cast<long>(size));
        EXPECT_EQ(heap_of(p), heap);
        EXPECT_TRUE(all_zero(p, size));
        // Each block is dirtied so the second pass shows whether reused memory is zeroed again.
        std::memset(p, 0xAB, size);
        blocks.push_back(p);
    }
    // Freed and allocated again: the reused memory is zero once more.
    for (void* p : blocks) free(p);
    for (size_t size : sizes) {
        void* p = alloc(heap, size);
        EXPECT_TRUE(all_zero(p, size)) << size;
        free(p);
    }
}

TEST_F(ArenaTest, OnlyTheStartOfALiveBlockHasASize) {
    // One block per size class, each checked at every interior offset, so
    // the block-index arithmetic is checked for every class.
    for (size_t size = 16; size <= 32768; size += size < 128 ? 16 : size / 4) {
        SCOPED_TRACE(size);
        char* a = static_cast<char*>(alloc(heap, size));
        char* b = static_cast<char*>(alloc(heap, size));
        // ASSERT stops at the first wrong offset instead of reporting thousands of failures.
        for (size_t offset = 1; offset < size; ++offset) ASSERT_EQ(block_size(a + offset), -1) << offset;
        EXPECT_EQ(block_size(b), static_cast<long>(size));
        free(a);
        EXPECT_EQ(block_size(a), -1);
        free(b);
    }
    char* big = static_cast<char*>(alloc(heap, 200000));
    for (size_t offset : {size_t(1), size_t(16), size_t(65536), size_t(131072), size_t(199999)})
        EXPECT_EQ(block_size(big + offset), -1) << offset;

    int on_stack = 0;
    void* from_malloc = std::malloc(32);
    char* region = static_cast<char*>(region_start());
    // None of these addresses is a block start: null, the stack, malloc memory, the region's first
    // byte, an aligned address 16 bytes before the region's end, and the first address past it.
    // Each must give no size and no heap, and freeing each must change nothing.
    const std::vector<const void*> foreign = {nullptr, &on_stack, from_malloc, region,
                                              region + region_bytes() - 16, region + region_bytes()};
    for (const void* p : foreign) {
        EXPECT_EQ(block_size(p), -1);
        EXPECT_EQ(heap_of(p), nullptr);
        free(const_cast<void*>(p));  // ignored
    }
    std::free(from_malloc);
    free(big);
}

TEST_F(ArenaTest, ArbitraryNumbersAreAnsweredSafely) {
    std::set<uintptr_t> live;
    for (int i = 0; i < 200; ++i) live.insert(reinterpret_cast<uintptr_t>(alloc(heap, static_cast<size_t>(i * 7))));
    // The fixed seed makes the probed addresses the same on every run.
    std::mt19937 random(7);
    auto base = reinterpret_cast<uintptr_t>(region_start());
    for (int i = 0; i < 200000; ++i) {
        // Half anywhere in 32 bits, half inside the region on 16-byte steps.
        uintptr_t address = i % 2 ? random() : base + (random() % region_bytes() & ~uintptr_t(15));
        long size = block_size(reinterpret_cast<void*>(address));
        // A size must be reported exactly when the address is one of the live block starts.
        ASSERT_EQ(size >= 0, live.count(address) == 1) << std::hex << address;
    }
}

TEST_F(ArenaTest, DoubleFreeDoesNotHandOutABlockTwice) {
    void* p = alloc(heap, 40);
    free(p);
    // If the second free put the block on the free list twice, the next two allocations of 40
    // bytes would return the same address.
    free(p);
    void* a = alloc(heap, 40);
    void* b = alloc(heap, 40);
    EXPECT_NE(a, b);
    void* big = alloc(heap, 100000);
    free(big);
    free(big);
    void* c = alloc(heap, 100000);
    void* d = alloc(heap, 100000);
    EXPECT_NE(c, d);
}

TEST_F(ArenaTest, ReallocKeepsContentsZeroesNewBytesAndStaysInItsHeap) {
    auto* p = static_cast<unsigned char*>(alloc(heap, 10));
    std::memset(p, 7, 10);
    // In place growth, a shrink then a regrowth, a new class, a span, back.
    for (size_t size : {size_t(16), size_t(4), size_t(16), size_t(500), size_t(70000), size_t(300000), size_t(20)}) {
        SCOPED_TRACE(size);
        size_t old = static_cast<size_t>(block_size(p));
        auto* q = static_cast<unsigned char*>(realloc(p, size));
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(block_size(q), static_cast<long>(size));
        EXPECT_EQ(heap_of(q), heap);
        // Only the first 4 bytes still hold 7, because every pass overwrites bytes from offset 4
        // onward with 9.
        size_t kept = std::min<size_t>({old, size, 4});
        for (size_t i = 0; i < kept; ++i) EXPECT_EQ(q[i], 7);
        EXPECT_TRUE(all_zero(q + std::min(old, size), size > old ? size - old : 0));
        std::memset(q + 4, 9, size > 4 ? size - 4 : 0);  // dirty bytes a later regrowth must clear
        p = q;
    }
    int foreign = 0;
    EXPECT_EQ(realloc(&foreign, 10), nullptr);
    void* fresh = realloc(nullptr, 24);
    // A null pointer has no heap to keep, so the new block comes from the process heap.
    EXPECT_EQ(heap_of(fresh), process_heap());
    free(fresh);
}

TEST_F(ArenaTest, DestroyReleasesEveryBlockOfOneHeapOnly) {
    Heap* other = heap_create();
    void* kept = alloc(other, 64);
    std::vector<void*> blocks;
    for (int i = 0; i < 20000; ++i) blocks.push_back(alloc(heap, static_cast<size_t>(i % 300)));
    blocks.push_back(alloc(heap, 1 << 20));
    heap_destroy(heap);
    for (void* p : blocks) ASSERT_EQ(block_size(p), -1);
    // The block in the other heap must survive the destroy of heap.
    EXPECT_EQ(block_size(kept), 64);
    heap_destroy(heap);  // a second destroy is ignored
    heap = heap_create();
    void* p = alloc(heap, 64);
    EXPECT_TRUE(all_zero(p, 64));
    heap_destroy(other);
    EXPECT_EQ(block_size(kept), -1);
    heap_destroy(nullptr);
}

TEST_F(ArenaTest, RandomOperationsAgreeWithAModel) {
    Heap* heaps[2] = {heap, heap_create()};
    // The model records, for each live block, its size, its fill byte and its heap.
    struct Model {
        size_t size;
        unsigned char fill;
        Heap* heap;
    };
    std::map<unsigned char*, Model> model;
    std::mt19937 random(42);
    auto random_size = [&] {
        unsigned r = random() % 100;
        // About 80% of sizes are under 256, 17% under 32768 and 3% under 300000.
        return r < 80 ? random() % 256 : r < 97 ? random() % 32768 : random() % 300000;
    };
    auto check = [&](unsigned char* p, const Model& m) {
        ASSERT_EQ(block_size(p), static_cast<long>(m.size));
        ASSERT_EQ(heap_of(p), m.heap);
        // The step of 1 + size/16 samples about 17 bytes per block.
        for (size_t i = 0; i < m.size; i += 1 + m.size / 16) ASSERT_EQ(p[i], m.fill);
    };
    for (int step = 0; step < 30000; ++step) {
        unsigned op = random() % 3;
        // When no block is live, the step always allocates.
        if (op == 0 || model.empty()) {
            Heap* h = heaps[random() % 2];
            size_t size = random_size();
            auto* p = static_cast<unsigned char*>(alloc(h, size));
            ASSERT_NE(p, nullptr);
            ASSERT_EQ(model.count(p), 0u);
            // step|1 makes the fill odd and so never zero, so a zeroed block cannot pass as
            // filled.
            auto fill = static_cast<unsigned char>(step | 1);
            std::memset(p, fill, size);
            model[p] = {size, fill, h};
            continue;
        }
        auto it = std::next(model.begin(), static_cast<long>(random() % model.size()));
        ASSERT_NO_FATAL_FAILURE(check(it->first, it->second));
        if (op == 1) {
            free(it->first);
            ASSERT_EQ(block_size(it->first), -1);
            model.erase(it);
        } else {
            Model m = it->second;
            size_t size = random_size();
            auto* q = static_cast<unsigned char*>(realloc(it->first, size));
            ASSERT_NE(q, nullptr);
            model.erase(it);
            for (size_t i = 0; i < std::min(m.size, size); ++i) ASSERT_EQ(q[i], m.fill);
            // Bytes gained by growth must be zero; the whole block is then refilled with the old
            // fill.
            ASSERT_TRUE(all_zero(q + std::min(m.size, size), size > m.size ? size - m.size : 0));
            std::memset(q, m.fill, size);
            // The block keeps its original heap, and the next check compares heap_of against it.
            model[q] = {size, m.fill, m.heap};
        }
    }
    for (auto& [p, m] : model) ASSERT_NO_FATAL_FAILURE(check(p, m));
    heap_destroy(heaps[1]);
}

TEST_F(ArenaTest, ThreadsAllocateConcurrently) {
    constexpr int kThreads = 4, kBlocks = 5000;
    std::vector<std::vector<void*>> results(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Odd threads use the fixture heap and even threads the process heap, so two threads
            // share each heap.
            Heap* h = t % 2 ? heap : process_heap();
            for (int i = 0; i < kBlocks; ++i) {
                void* p = alloc(h, static_cast<size_t>(16 + i % 200));
                std::memset(p, t, static_cast<size_t>(16 + i % 200));
                // Every third block is freed at once, so frees also run concurrently.
                if (i % 3 == 0) free(p);
                else results[t].push_back(p);
            }
        });
    }
    for (auto& thread : threads) thread.join();
    std::set<void*> seen;
    for (int t = 0; t < kThreads; ++t)
        for (void* p : results[t]) {
            // No address may be handed to two live blocks.
            ASSERT_TRUE(seen.insert(p).second);
            // The first byte still holds the allocating thread's value, so no other thread wrote
            // into the block.
            ASSERT_EQ(*static_cast<unsigned char*>(p), t);
        }
    for (void* p : seen) free(p);
}

TEST_F(ArenaTest, ImpossibleRequestsFail) {
    EXPECT_EQ(alloc(heap, region_bytes() + 1), nullptr);
    // SIZE_MAX must also return null.
    EXPECT_EQ(alloc(heap, SIZE_MAX), nullptr);
}

TEST(ArenaText, CopiesAreArenaBlocksWithTheirTerminator) {
    char* s = strdup(process_heap(), "abc");
    EXPECT_STREQ(s, "abc");
    // The size counts the terminator: "abc" takes 4 bytes.
    EXPECT_EQ(block_size(s), 4);
    char16_t* w = wcsdup(process_heap(), u"ab");
    // u"ab" plus its terminator is 3 units of 2 bytes each, so 6.
    EXPECT_EQ(block_size(w), 6);
    EXPECT_EQ(w[1], u'b');
    EXPECT_EQ(w[2], 0);
    EXPECT_EQ(strdup(process_heap(), nullptr), nullptr);
    free(s);
    free(w);
}

TEST(ArenaAddress, NumbersConvertWithoutUndefinedBehaviour) {
    void* p = alloc(process_heap(), 8);
    // Round-tripping an address through a double gives back the same pointer, and NaN converts to
    // null.
    EXPECT_EQ(pointer_from(static_cast<double>(address_of(p))), p);
    EXPECT_EQ(pointer_from(std::nan("")), nullptr);
    free(p);
}

}  // namespace
}  // namespace zal::arena
