// Heaps of the arena: creation, wholesale destruction, allocation and free.
#include <cstdlib>
#include <cstring>

#include "platform/arena_layout.h"
#include "platform/arena_observer.h"
#include "platform/arena_poison.h"
#include "platform/arena_slab.h"

namespace zal::arena {

using namespace detail;

namespace {

// Serves the request from the first slab on the heap's partial list for its class, creating a slab
// when that list is empty. Freed indexes are reused before the bump index advances.
void* alloc_small(Heap* heap, size_t size) {
    int size_class = size_class_of(size);
    char* block;
    bool zero;
    {
        SpinGuard guard(heap->lock);
        Slab* slab = heap->partial[size_class];
        if (!slab && !(slab = slab_create(heap, size_class))) return nullptr;
        // Only a never handed out block of a slab whose segment came zeroed can skip the memset; a
        // reused block still holds old bytes.
        zero = !slab->free_top && slab->zero_above_bump;
        uint32_t index = slab->free_top ? slab->free_stack[--slab->free_top] : slab->bump++;
        // Size plus one fits in 16 bits because size is at most 32768, and 0 is left to mean free.
        slab->stored_size[index] = static_cast<uint16_t>(size + 1);
        if (++slab->used == slab->capacity) partial_unlink(heap, slab);
        block = slab->start + size_t(index) * slab->block_bytes;
    }
    unpoison(block, size);
    if (!zero) std::memset(block, 0, size);
    return block;
}

// Pushes the span's head segment onto the front of the heap's doubly linked span list, which ends
// in kNoSegment.
void span_link(Heap* heap, uint32_t head) {
    Segment& seg = g_region.segments[head];
    seg.span_prev = kNoSegment;
    seg.span_next = heap->spans;
    if (heap->spans != kNoSegment) g_region.segments[heap->spans].span_prev = head;
    heap->spans = head;
}

void span_unlink(Heap* heap, uint32_t head) {
    Segment& seg = g_region.segments[head];
    if (seg.span_prev != kNoSegment) g_region.segments[seg.span_prev].span_next = seg.span_next;
    else heap->spans = seg.span_next;
    if (seg.span_next != kNoSegment) g_region.segments[seg.span_next].span_prev = seg.span_prev;
    seg.span_prev = seg.span_next = kNoSegment;
}

void* alloc_span(Heap* heap, size_t size) {
    size_t limit = size_t(g_region.segment_count) << kSegmentShift;
    // A request larger than the whole region fails here, before the segment count is narrowed to
    // 32 bits.
    if (size > limit) return nullptr;
    // Rounds up to whole 64 KiB segments: 100000 bytes gives (100000 + 65535) >> 16 = 2.
    auto count = static_cast<uint32_t>((size + kSegmentSize - 1) >> kSegmentShift);
    bool clean;
    char* block;
    {
        SpinGuard guard(heap->lock);
        uint32_t head = take_segments(count, &clean);
        if (head == kNoSegment) return nullptr;
        for (uint32_t i = head; i < head + count; ++i) {
            Segment& seg = g_region.segments[i];
            seg.kind = i == head ? SegmentKind::SpanHead : SegmentKind::SpanTail;
            seg.span_head = head;
            seg.slab = nullptr;
        }
        Segment& first = g_region.segments[head];
        first.span_segments = count;
        first.requested = size;
        span_link(heap, head);
        // The owner is stored last, with release, so a lookup that loads a non-null heap with
        // acquire sees kind, span_head and requested already set.
        for (uint32_t i = head; i < head + count; ++i) g_region.segments[i].heap.store(heap, std::memory_order_release);
        block = segment_address(head);
    }
    unpoison(block, size);
    if (!clean) std::memset(block, 0, size);
    return block;
}

// Releases the segments of a span; the heap is locked.
void span_free(Heap* heap, uint32_t head) {
    uint32_t count = g_region.segments[head].span_segments;
    span_unlink(heap, head);
    for (uint32_t i = head; i < head + count; ++i) {
        Segment& seg = g_region.segments[i];
        seg.heap.store(nullptr, std::memory_order_relaxed);
        seg.kind = SegmentKind::Free;
    }
    // The entries are marked free before release_run, as release_run requires.
    poison(segment_address(head), size_t(count) << kSegmentShift);
    release_run(head, count);
}

// Frees a located block; the heap is locked.
void free_located(const BlockRef& ref, void* block) {
    Slab* slab = ref.slab;
    if (!slab) {
        span_free(ref.heap, ref.index);
        return;
    }
    poison(block, slab->block_bytes);
    slab->stored_size[ref.index] = 0;
    // The freed index goes on top of the stack, so this slab's next allocation reuses it first.
    slab->free_stack[slab->free_top++] = static_cast<uint16_t>(ref.index);
    --slab->used;
    // A slab that was full is not on the partial list and is linked back now that it has a free
    // block.
    if (!slab->in_partial) {
        partial_link(ref.heap, slab);
    } else if (slab->used == 0 && (slab->partial_prev || slab->partial_next)) {
        // Keep one empty slab per class so that alternating alloc and free
        // does not take and return a segment every time.
        slab_destroy(ref.heap, slab);
    }
}

}  // namespace

Heap* process_heap() { return ensure_region() ? g_region.process_heap : nullptr; }

// Takes a recycled heap record under the region lock, or makes a new one, and marks it alive.
Heap* heap_create() {
    if (!ensure_region()) return nullptr;
    Heap* heap = nullptr;
    {
        SpinGuard guard(g_region.lock);
        if ((heap = g_region.recycled_heaps)) g_region.recycled_heaps = heap->next_recycled;
    }
    // Heap records are recycled, never deleted, so that a lookup racing with
    // a destroy always locks valid memory.
    if (!heap) heap = new Heap;
    heap->next_recycled = nullptr;
    heap->alive = true;
    return heap;
}

const AllocationObserver* g_observer = nullptr;

// The observer is told before the heap lock is taken. Entries are cleared under the lock, so
// lookups stop finding its blocks; poisoning and release of runs wait until after the lock is
// released.
void heap_destroy(Heap* heap) {
    if (!heap) return;
    if (__builtin_expect(g_observer != nullptr, 0)) g_observer->heap_destroyed(heap);
    std::vector<std::pair<uint32_t, uint32_t>> runs;
    {
        SpinGuard guard(heap->lock);
        if (!heap->alive) return;
        for (Slab* slab = heap->all_slabs; slab;) {
            Slab* next = slab->all_next;
            Segment& seg = g_region.segments[slab->segment];
            seg.heap.store(nullptr, std::memory_order_relaxed);
            seg.kind = SegmentKind::Free;
            seg.slab = nullptr;
            // Each slab occupies exactly one segment; its record is released with std::free.
            runs.emplace_back(slab->segment, 1);
            slab->~Slab();
            std::free(slab);
            slab = next;
        }
        for (uint32_t head = heap->spans; head != kNoSegment;) {
            Segment& first = g_region.segments[head];
            uint32_t next = first.span_next, count = first.span_segments;
            for (uint32_t i = head; i < head + count; ++i) {
                g_region.segments[i].heap.store(nullptr, std::memory_order_relaxed);
                g_region.segments[i].kind = SegmentKind::Free;
            }
            first.span_prev = first.span_next = kNoSegment;
            runs.emplace_back(head, count);
            head = next;
        }
        heap->all_slabs = nullptr;
        for (Slab*& p : heap->partial) p = nullptr;
        heap->spans = kNoSegment;
        // The process heap stays usable after it has been emptied.
        heap->alive = heap->is_process;
    }
    for (auto [first, count] : runs) poison(segment_address(first), size_t(count) << kSegmentShift);
    release_runs(runs);
    if (!heap->is_process) {
        SpinGuard guard(g_region.lock);
        heap->next_recycled = g_region.recycled_heaps;
        g_region.recycled_heaps = heap;
    }
}

// A null heap means the process heap; requests up to kSmallMax bytes use slabs, larger ones whole
// segments. The observer hears only of successful allocations.
void* alloc(Heap* heap, size_t size) {
    if (!heap && !(heap = process_heap())) return nullptr;
    void* block = size <= kSmallMax ? alloc_small(heap, size) : alloc_span(heap, size);
    if (__builtin_expect(g_observer != nullptr, 0) && block) g_observer->allocated(block, size);
    return block;
}

void free(void* block) {
    BlockRef ref;
    // Fails for null, foreign, interior or already freed addresses, which are ignored; on success
    // the block's heap stays locked until the unlock below.
    if (!lock_live_block(block, ref)) return;
    if (__builtin_expect(g_observer != nullptr, 0)) g_observer->freed(block);
    free_located(ref, block);
    ref.heap->lock.unlock();
}

// Resizes in place when the block still fits and stays more than half used; otherwise it copies
// into a new block of the same heap.
void* realloc(void* block, size_t size) {
    if (!block) return alloc(process_heap(), size);
    BlockRef ref;
    if (!lock_live_block(block, ref)) return nullptr;
    size_t old_size = ref.size;
    bool in_place;
    if (ref.slab) {
        // Stay in place unless the block would be less than half used.
        size_t bytes = ref.slab->block_bytes;
        // E.g. a 160-byte block keeps a 100-byte request (100 > 80) but moves for 64; class 0, the
        // 16-byte class, keeps any fitting size.
        in_place = size <= bytes && (size > bytes / 2 || ref.slab->size_class == 0);
        if (in_place) ref.slab->stored_size[ref.index] = static_cast<uint16_t>(size + 1);
    } else {
        Segment& head = g_region.segments[ref.index];
        size_t needed = (size + kSegmentSize - 1) >> kSegmentShift;
        // E.g. a 3-segment span keeps 70000 bytes (2 segments, 4 > 3) but moves for 65536 (1
        // segment); sizes of at most kSmallMax always move to a slab.
        in_place = size > kSmallMax && needed <= head.span_segments && needed * 2 > head.span_segments;
        if (in_place) head.requested = size;
    }
    Heap* heap = ref.heap;
    heap->lock.unlock();
    auto* bytes = static_cast<char*>(block);
    if (in_place) {
        poison(bytes, old_size);
        unpoison(bytes, size);
        if (size > old_size) std::memset(bytes + old_size, 0, size - old_size);
        if (__builtin_expect(g_observer != nullptr, 0)) {
            g_observer->freed(block);
            g_observer->allocated(block, size);
        }
        return block;
    }
    void* moved = alloc(heap, size);
    // On failure the old block is left live and untouched.
    if (!moved) return nullptr;
    std::memcpy(moved, block, old_size < size ? old_size : size);
    free(block);
    return moved;
}

char* strdup(Heap* heap, const char* text) {
    if (!text) return nullptr;
    size_t length = std::strlen(text);
    auto* copy = static_cast<char*>(alloc(heap, length + 1));
    // Only the characters are copied; the terminator comes from alloc's zero fill. A null text
    // gives null.
    if (copy) std::memcpy(copy, text, length);
    return copy;
}

char16_t* wcsdup(Heap* heap, const char16_t* text) {
    if (!text) return nullptr;
    size_t length = 0;
    while (text[length]) ++length;
    auto* copy = static_cast<char16_t*>(alloc(heap, (length + 1) * sizeof(char16_t)));
    if (copy) std::memcpy(copy, text, length * sizeof(char16_t));
    return copy;
}

}  // namespace zal::arena
