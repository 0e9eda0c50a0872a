/*
 * Creates and destroys slabs, each of which takes one segment from the region and cuts it into
 * equal blocks of one size class. The slab's bookkeeping is a single malloc block: the Slab record
 * followed by two uint16_t arrays of `capacity` entries, first the stored sizes and then the free
 * stack. slab_create pushes the new slab onto its heap's list of all slabs and onto the partial
 * list for its class, then points the region's segment entry at it. slab_destroy undoes those
 * steps and returns the segment. The partial lists are intrusive doubly linked lists headed in
 * heap->partial per size class, and in_partial records whether a slab is on one.
 */
#include "platform/arena_slab.h"

#include <cstdlib>
#include <new>

#include "platform/arena_poison.h"

namespace zal::arena::detail {

namespace {

// At the head, the heap's pointer moves on. The slab's own links are left as they are, because
// slab_destroy frees the slab right after this call.
void all_unlink(Heap* heap, Slab* slab) {
    if (slab->all_prev) slab->all_prev->all_next = slab->all_next;
    else heap->all_slabs = slab->all_next;
    if (slab->all_next) slab->all_next->all_prev = slab->all_prev;
}

}  // namespace

// Pushes at the head of its class's list. The slab must not already be linked, since its old
// neighbours are not updated here.
void partial_link(Heap* heap, Slab* slab) {
    Slab*& head = heap->partial[slab->size_class];
    slab->partial_prev = nullptr;
    slab->partial_next = head;
    if (head) head->partial_prev = slab;
    head = slab;
    slab->in_partial = true;
}

// The slab must be on its class's list. Clearing the links and the flag lets slab_destroy's
// in_partial check skip a slab that is already unlinked.
void partial_unlink(Heap* heap, Slab* slab) {
    if (slab->partial_prev) slab->partial_prev->partial_next = slab->partial_next;
    else heap->partial[slab->size_class] = slab->partial_next;
    if (slab->partial_next) slab->partial_next->partial_prev = slab->partial_prev;
    slab->partial_prev = slab->partial_next = nullptr;
    slab->in_partial = false;
}

Slab* slab_create(Heap* heap, int size_class) {
    uint32_t block_bytes = kClassSizes[size_class];
    // The capacity is the whole number of blocks that fit in a segment; any remainder past the
    // last block is not used.
    uint32_t capacity = static_cast<uint32_t>(kSegmentSize / block_bytes);
    // One allocation holds the record and both arrays, so the single std::free in slab_destroy
    // releases them all.
    void* memory = std::malloc(sizeof(Slab) + capacity * 2 * sizeof(uint16_t));
    if (!memory) return nullptr;
    bool clean;
    // The segment is taken only after the bookkeeping allocation succeeds, so a failure here has
    // just that memory to free. `clean` reports whether the segment's memory is known to be
    // zeroed, and it is kept as zero_above_bump.
    uint32_t segment = take_segments(1, &clean);
    if (segment == kNoSegment) {
        std::free(memory);
        return nullptr;
    }
    auto* slab = new (memory) Slab{};
    slab->heap = heap;
    slab->start = segment_address(segment);
    slab->segment = segment;
    slab->block_bytes = block_bytes;
    // This is a 32-bit fixed-point reciprocal of the block size, rounded up. For example, 48-byte
    // blocks give 4294967296 / 48 = 89478485, plus 1, which is 89478486.
    slab->index_magic = static_cast<uint32_t>((uint64_t(1) << 32) / block_bytes + 1);
    slab->capacity = static_cast<uint16_t>(capacity);
    slab->size_class = static_cast<uint8_t>(size_class);
    slab->zero_above_bump = clean;
    slab->stored_size = reinterpret_cast<uint16_t*>(slab + 1);
    // The free stack starts right after the `capacity` stored-size entries, inside the same malloc
    // block.
    slab->free_stack = slab->stored_size + capacity;
    for (uint32_t i = 0; i < capacity; ++i) slab->stored_size[i] = 0;
    poison(slab->start, kSegmentSize);

    slab->all_next = heap->all_slabs;
    if (heap->all_slabs) heap->all_slabs->all_prev = slab;
    heap->all_slabs = slab;
    // A fresh slab has every block free, so it starts on the partial list.
    partial_link(heap, slab);

    Segment& seg = g_region.segments[segment];
    seg.kind = SegmentKind::Slab;
    seg.slab = slab;
    // The heap pointer is stored with release ordering after kind and slab are set. A reader that
    // loads heap with acquire ordering therefore also sees those two fields.
    seg.heap.store(heap, std::memory_order_release);
    return slab;
}

void slab_destroy(Heap* heap, Slab* slab) {
    Segment& seg = g_region.segments[slab->segment];
    // The region entry is cleared first, so the segment no longer maps to this slab before the
    // slab leaves the heap's lists.
    seg.heap.store(nullptr, std::memory_order_relaxed);
    seg.kind = SegmentKind::Free;
    seg.slab = nullptr;
    if (slab->in_partial) partial_unlink(heap, slab);
    all_unlink(heap, slab);
    poison(slab->start, kSegmentSize);
    release_run(slab->segment, 1);
    // The record is destroyed and freed last, because both arrays live in the same block.
    slab->~Slab();
    std::free(slab);
}

}  // namespace zal::arena::detail
