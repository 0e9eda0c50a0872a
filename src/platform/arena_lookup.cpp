// Questions about an arbitrary address: is it the start of a live block,
// how large is that block, which heap owns it. Only the side tables are
// read, never the memory at the address.
#include "platform/arena_layout.h"

namespace zal::arena {

using namespace detail;

namespace detail {

bool lock_live_block(const void* p, BlockRef& ref) {
    if (!p || !in_region(p)) return false;
    uint32_t index = segment_index(p);
    Segment& seg = g_region.segments[index];
    Heap* heap = seg.heap.load(std::memory_order_acquire);
    if (!heap) return false;
    heap->lock.lock();
    // The segment may have changed hands between the load and the lock.
    if (seg.heap.load(std::memory_order_relaxed) == heap) {
        auto offset = static_cast<uint32_t>(static_cast<const char*>(p) - segment_address(index));
        if (seg.kind == SegmentKind::Slab) {
            Slab* slab = seg.slab;
            auto block = static_cast<uint32_t>((uint64_t(offset) * slab->index_magic) >> 32);
            if (block * slab->block_bytes == offset && block < slab->bump && slab->stored_size[block] != 0) {
                ref = {heap, slab, block, size_t(slab->stored_size[block] - 1)};
                return true;
            }
        } else if (seg.kind == SegmentKind::SpanHead && offset == 0) {
            ref = {heap, nullptr, index, seg.requested};
            return true;
        }
    }
    heap->lock.unlock();
    return false;
}

}  // namespace detail

long block_size(const void* p) {
    BlockRef ref;
    if (!lock_live_block(p, ref)) return -1;
    ref.heap->lock.unlock();
    return static_cast<long>(ref.size);
}

bool block_containing(const void* p, void** start, size_t* size) {
    if (!p || !in_region(p)) return false;
    uint32_t index = segment_index(p);
    Segment& seg = g_region.segments[index];
    Heap* heap = seg.heap.load(std::memory_order_acquire);
    if (!heap) return false;
    bool found = false;
    heap->lock.lock();
    if (seg.heap.load(std::memory_order_relaxed) == heap) {
        auto offset = static_cast<size_t>(static_cast<const char*>(p) - segment_address(index));
        if (seg.kind == SegmentKind::Slab) {
            Slab* slab = seg.slab;
            auto block = static_cast<uint32_t>(offset / slab->block_bytes);
            size_t into = offset - size_t(block) * slab->block_bytes;
            if (block < slab->bump && slab->stored_size[block] != 0 && into < size_t(slab->stored_size[block] - 1)) {
                *start = slab->start + size_t(block) * slab->block_bytes;
                *size = slab->stored_size[block] - 1;
                found = true;
            }
        } else if (seg.kind == SegmentKind::SpanHead || seg.kind == SegmentKind::SpanTail) {
            // Every segment of a span belongs to the same heap, so the lock covers the head too.
            uint32_t head = seg.kind == SegmentKind::SpanHead ? index : seg.span_head;
            const Segment& h = g_region.segments[head];
            size_t into = offset + (size_t(index - head) << kSegmentShift);
            if (h.kind == SegmentKind::SpanHead && into < h.requested) {
                *start = segment_address(head);
                *size = h.requested;
                found = true;
            }
        }
    }
    heap->lock.unlock();
    return found;
}

Heap* heap_of(const void* p) {
    BlockRef ref;
    if (!lock_live_block(p, ref)) return nullptr;
    ref.heap->lock.unlock();
    return ref.heap;
}

}  // namespace zal::arena
