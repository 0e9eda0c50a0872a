// Told of every allocation and release of the arena while memory tracking
// is on (null otherwise, so the allocator pays one test). Its routines must
// not allocate from the arena.
#pragma once
#include <cstddef>

#include "platform/arena.h"

namespace zal::arena {

struct AllocationObserver {
    void (*allocated)(void* block, size_t size);
    void (*freed)(void* block);
    void (*heap_destroyed)(Heap* heap);   // before its blocks go
};

extern const AllocationObserver* g_observer;

}  // namespace zal::arena
