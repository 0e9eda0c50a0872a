// Inside the arena: the region is cut into 64 KiB segments. A side table
// says for every segment whether it is free, a slab of small blocks of one
// size class, or part of a span holding one large block. All bookkeeping
// lives outside the region, so nothing a program writes into arena memory
// can damage the allocator, and any address can be checked without reading
// the memory it points to.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/arena.h"
#include "platform/arena_size_classes.h"
#include "platform/spin_lock.h"

namespace zal::arena::detail {

constexpr unsigned kSegmentShift = 16;
constexpr size_t kSegmentSize = size_t(1) << kSegmentShift;
constexpr size_t kMaxRegionBytes = size_t(1) << 30;
constexpr uint32_t kMaxSegments = kMaxRegionBytes >> kSegmentShift;
constexpr uint32_t kNoSegment = UINT32_MAX;
// Freed spans and destroyed heaps at least this long go back to the system.
constexpr uint32_t kReturnToSystemSegments = 16;

enum class SegmentKind : uint8_t { Free, Slab, SpanHead, SpanTail };

struct Slab {
    Heap* heap;
    char* start;
    uint32_t segment;
    uint32_t block_bytes;
    uint32_t index_magic;  // offset * magic >> 32 == offset / block_bytes within a segment
    uint16_t capacity;
    uint16_t used;
    uint16_t bump;         // blocks below this index have been handed out at least once
    bool zero_above_bump;  // the segment came zeroed, so blocks never handed out are zero
    uint16_t free_top;
    uint8_t size_class;
    bool in_partial;
    Slab* partial_prev;
    Slab* partial_next;
    Slab* all_prev;
    Slab* all_next;
    uint16_t* stored_size;  // requested size + 1 per block; 0 = free
    uint16_t* free_stack;   // indexes of freed blocks
};

struct Segment {
    std::atomic<Heap*> heap{nullptr};  // owner, null when free; stored last when a segment is taken
    SegmentKind kind = SegmentKind::Free;
    bool clean = false;               // contents known to be all zero
    uint32_t span_segments = 0;       // span head: length in segments
    uint32_t span_head = 0;           // span tail: index of its head
    size_t requested = 0;             // span head: requested size
    Slab* slab = nullptr;             // slab segment
    uint32_t span_prev = 0;           // span head: the owning heap's list of spans (set at reservation)
    uint32_t span_next = 0;
};

}  // namespace zal::arena::detail

namespace zal::arena {

struct Heap {
    SpinLock lock;
    bool alive = false;
    bool is_process = false;
    detail::Slab* partial[detail::kClassCount] = {};  // slabs with a free block, per class
    detail::Slab* all_slabs = nullptr;
    uint32_t spans = detail::kNoSegment;
    Heap* next_recycled = nullptr;
};

}  // namespace zal::arena

namespace zal::arena::detail {

struct Region {
    char* base = nullptr;
    uint32_t segment_count = 0;
    uint32_t committed = 0;
    SpinLock lock;  // guards free_bits, committed, clean flags and recycled_heaps
    uint32_t first_free_word = 0;
    uint64_t free_bits[kMaxSegments / 64] = {};
    Segment segments[kMaxSegments];
    Heap* recycled_heaps = nullptr;
    Heap* process_heap = nullptr;
};
extern Region g_region;

bool ensure_region();

inline bool in_region(const void* p) {
    auto a = reinterpret_cast<uintptr_t>(p);
    auto base = reinterpret_cast<uintptr_t>(g_region.base);
    return a >= base && a - base < (uintptr_t(g_region.segment_count) << kSegmentShift);
}
inline uint32_t segment_index(const void* p) {
    return static_cast<uint32_t>((reinterpret_cast<uintptr_t>(p) - reinterpret_cast<uintptr_t>(g_region.base)) >>
                                 kSegmentShift);
}
inline char* segment_address(uint32_t index) { return g_region.base + (size_t(index) << kSegmentShift); }

// Finds and commits `count` contiguous free segments; *clean tells whether
// they are all known to be zero. kNoSegment when the region is full.
uint32_t take_segments(uint32_t count, bool* clean);
// Returns runs (first segment, length) to the pool; long runs are given
// back to the system first. The segments' table entries must already be free.
void release_runs(std::vector<std::pair<uint32_t, uint32_t>>& runs);
void release_run(uint32_t first, uint32_t count);

// A live block found by address. lock_live_block leaves its heap locked
// when it returns true; the caller unlocks ref.heap->lock.
struct BlockRef {
    Heap* heap;
    Slab* slab;       // null for a span
    uint32_t index;   // block index in the slab, or the span's head segment
    size_t size;      // requested size
};
bool lock_live_block(const void* p, BlockRef& ref);

}  // namespace zal::arena::detail
