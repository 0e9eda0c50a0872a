// Arena allocator against the C library's allocator.
//
// Build and run (after building the platform library in build-platform):
//   g++ -std=c++20 -O2 -Isrc bench/arena_bench.cpp build-platform/libzal_platform.a -pthread -o /tmp/arena_bench
//   /tmp/arena_bench
// Use a Release build of the library for figures worth quoting.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/arena.h"

namespace {

using Clock = std::chrono::steady_clock;

double ns_since(Clock::time_point start, double operations) {
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / operations;
}

// Keeps the compiler from dropping allocations whose results are unused.
void touch(void* p) { asm volatile("" : : "r"(p) : "memory"); }

template <typename Alloc, typename Free>
double pair_ns(size_t size, int rounds, Alloc allocate, Free release) {
    auto start = Clock::now();
    for (int i = 0; i < rounds; ++i) {
        void* p = allocate(size);
        touch(p);
        release(p);
    }
    return ns_since(start, rounds);
}

template <typename Alloc, typename Free>
double batch_ns(int count, Alloc allocate, Free release) {
    std::vector<void*> blocks(static_cast<size_t>(count));
    auto start = Clock::now();
    for (int i = 0; i < count; ++i) blocks[static_cast<size_t>(i)] = allocate(static_cast<size_t>(16 + i % 240));
    for (void* p : blocks) release(p);
    return ns_since(start, count);
}

}  // namespace

int main() {
    using namespace zal;
    if (!arena::init()) {
        std::puts("no low region");
        return 1;
    }
    arena::Heap* heap = arena::heap_create();
    constexpr int kRounds = 5000000;
    std::puts("alloc+free pair, ns      arena   malloc   calloc");
    for (size_t size : {16, 32, 64, 128, 1024}) {
        double a = pair_ns(size, kRounds, [&](size_t n) { return arena::alloc(heap, n); }, arena::free);
        double m = pair_ns(size, kRounds, [](size_t n) { return std::malloc(n); }, std::free);
        double c = pair_ns(size, kRounds, [](size_t n) { return std::calloc(1, n); }, std::free);
        std::printf("  %5zu bytes          %8.1f %8.1f %8.1f\n", size, a, m, c);
    }

    constexpr int kBlocks = 100000;
    double a = batch_ns(kBlocks, [&](size_t n) { return arena::alloc(heap, n); }, arena::free);
    double m = batch_ns(kBlocks, [](size_t n) { return std::calloc(1, n); }, std::free);
    std::printf("1e5 blocks of 16-255 bytes, then freed one by one, ns per block: arena %.1f, calloc %.1f\n", a, m);

    // Destroying a heap of 1e5 blocks against freeing them one by one.
    for (int round = 0; round < 3; ++round) {
        arena::Heap* doomed = arena::heap_create();
        for (int i = 0; i < kBlocks; ++i) touch(arena::alloc(doomed, static_cast<size_t>(16 + i % 240)));
        auto start = Clock::now();
        arena::heap_destroy(doomed);
        double destroy_us = ns_since(start, 1000);
        std::vector<void*> blocks;
        for (int i = 0; i < kBlocks; ++i) blocks.push_back(std::calloc(1, static_cast<size_t>(16 + i % 240)));
        start = Clock::now();
        for (void* p : blocks) std::free(p);
        double free_us = ns_since(start, 1000);
        std::printf("1e5 blocks: heap destroy %.1f us, free loop %.1f us\n", destroy_us, free_us);
    }

    auto start = Clock::now();
    long sum = 0;
    void* probe = arena::alloc(heap, 40);
    for (int i = 0; i < kRounds; ++i) sum += arena::block_size(static_cast<char*>(probe) + (i & 1) * 16);
    std::printf("block_size: %.1f ns (checksum %ld)\n", ns_since(start, kRounds), sum);

    // Once a second thread has existed every heap operation takes its lock.
    std::thread([] {}).join();
    double locked = pair_ns(32, kRounds, [&](size_t n) { return arena::alloc(heap, n); }, arena::free);
    double malloc_locked = pair_ns(32, kRounds, [](size_t n) { return std::calloc(1, n); }, std::free);
    std::printf("after a thread started, 32 bytes pair: arena %.1f ns, calloc %.1f ns\n", locked, malloc_locked);
    arena::heap_destroy(heap);
}
