// Reservation of the low region and the pool of free segments.
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>

#include "platform/arena_layout.h"

namespace zal::arena::detail {

constinit Region g_region;

namespace {

constexpr uintptr_t kTwoGiB = uintptr_t(1) << 31;
constexpr uint32_t kCommitStepSegments = 64;  // commit 4 MiB at a time

// The region is reserved inaccessible and made readable and writable as the
// pool grows into it, so memory is committed only when used.
char* map_low(size_t bytes) {
    const int flags = MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE;
    for (uintptr_t hint : {uintptr_t(0x10000000), uintptr_t(0x20000000), uintptr_t(0x30000000), uintptr_t(0x40000000)}) {
        if (hint + bytes > kTwoGiB) continue;
        void* p = mmap(reinterpret_cast<void*>(hint), bytes, PROT_NONE, flags | MAP_FIXED_NOREPLACE, -1, 0);
        if (p == MAP_FAILED) continue;
        if (reinterpret_cast<uintptr_t>(p) == hint) return static_cast<char*>(p);
        munmap(p, bytes);  // an old kernel took the hint as a hint only
    }
    // Anywhere in the low 2 GiB, over-sized so the start can be aligned.
    void* p = mmap(nullptr, bytes + kSegmentSize, PROT_NONE, flags | MAP_32BIT, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    auto start = reinterpret_cast<uintptr_t>(p);
    auto aligned = (start + kSegmentSize - 1) & ~(uintptr_t(kSegmentSize) - 1);
    if (aligned + bytes > kTwoGiB) {
        munmap(p, bytes + kSegmentSize);
        return nullptr;
    }
    if (aligned > start) munmap(p, aligned - start);
    size_t tail = start + bytes + kSegmentSize - (aligned + bytes);
    if (tail) munmap(reinterpret_cast<void*>(aligned + bytes), tail);
    return reinterpret_cast<char*>(aligned);
}

bool reserve_region() {
    for (size_t bytes = kMaxRegionBytes; bytes >= (size_t(64) << 20); bytes /= 2) {
        char* base = map_low(bytes);
        if (!base) continue;
        // Huge pages where the kernel gives them only on request: a large
        // heap then takes a fault per 2 MiB instead of per 4 KiB.
        madvise(base, bytes, MADV_HUGEPAGE);
        Region& r = g_region;
        r.base = base;
        r.segment_count = static_cast<uint32_t>(bytes >> kSegmentShift);
        // Segment records are filled as their memory is committed, so the
        // table costs pages only for the part of the region in use.
        for (uint32_t i = 0; i < r.segment_count; ++i) r.free_bits[i / 64] |= uint64_t(1) << (i % 64);
        static Heap process;
        process.alive = true;
        process.is_process = true;
        r.process_heap = &process;
        return true;
    }
    return false;
}

uint32_t find_run(uint32_t count) {
    Region& r = g_region;
    uint32_t words = (r.segment_count + 63) / 64;
    uint32_t run_start = 0, run_length = 0;
    for (uint32_t w = r.first_free_word; w < words; ++w) {
        uint64_t bits = r.free_bits[w];
        if (bits == 0) {
            run_length = 0;
            continue;
        }
        if (count == 1) return w * 64 + static_cast<uint32_t>(__builtin_ctzll(bits));
        for (uint32_t b = 0; b < 64; ++b) {
            if (bits >> b & 1) {
                if (run_length++ == 0) run_start = w * 64 + b;
                if (run_length == count) return run_start;
            } else {
                run_length = 0;
            }
        }
    }
    return kNoSegment;
}

bool commit_through(uint32_t end) {
    Region& r = g_region;
    if (end <= r.committed) return true;
    uint32_t target = std::min(r.segment_count, (end + kCommitStepSegments - 1) / kCommitStepSegments * kCommitStepSegments);
    if (mprotect(segment_address(r.committed), size_t(target - r.committed) << kSegmentShift, PROT_READ | PROT_WRITE) != 0)
        return false;
    for (uint32_t i = r.committed; i < target; ++i) {
        r.segments[i].clean = true;
        r.segments[i].span_prev = r.segments[i].span_next = kNoSegment;
    }
    r.committed = target;
    return true;
}

void mark_free(uint32_t first, uint32_t count) {
    Region& r = g_region;
    for (uint32_t i = first; i < first + count; ++i) r.free_bits[i / 64] |= uint64_t(1) << (i % 64);
    r.first_free_word = std::min(r.first_free_word, first / 64);
}

}  // namespace

bool ensure_region() {
    static const bool reserved = reserve_region();
    return reserved;
}

uint32_t take_segments(uint32_t count, bool* clean) {
    Region& r = g_region;
    SpinGuard guard(r.lock);
    uint32_t first = find_run(count);
    if (first == kNoSegment || !commit_through(first + count)) return kNoSegment;
    bool all_clean = true;
    for (uint32_t i = first; i < first + count; ++i) {
        r.free_bits[i / 64] &= ~(uint64_t(1) << (i % 64));
        all_clean = all_clean && r.segments[i].clean;
        r.segments[i].clean = false;
    }
    uint32_t words = (r.segment_count + 63) / 64;
    while (r.first_free_word < words && r.free_bits[r.first_free_word] == 0) ++r.first_free_word;
    *clean = all_clean;
    return first;
}

void release_run(uint32_t first, uint32_t count) {
    bool returned = count >= kReturnToSystemSegments &&
                    madvise(segment_address(first), size_t(count) << kSegmentShift, MADV_DONTNEED) == 0;
    Region& r = g_region;
    SpinGuard guard(r.lock);
    if (returned)
        for (uint32_t s = first; s < first + count; ++s) r.segments[s].clean = true;
    mark_free(first, count);
}

void release_runs(std::vector<std::pair<uint32_t, uint32_t>>& runs) {
    std::sort(runs.begin(), runs.end());
    // Neighbouring runs are merged so that a destroyed heap's slabs go back
    // to the system in few calls.
    size_t i = 0;
    while (i < runs.size()) {
        auto [first, count] = runs[i++];
        while (i < runs.size() && runs[i].first == first + count) count += runs[i++].second;
        release_run(first, count);
    }
}

}  // namespace zal::arena::detail

namespace zal::arena {

bool init() { return detail::ensure_region(); }

bool contains(const void* p) { return detail::ensure_region() && detail::in_region(p); }

void* region_start() { return detail::g_region.base; }

size_t region_bytes() { return size_t(detail::g_region.segment_count) << detail::kSegmentShift; }

}  // namespace zal::arena
