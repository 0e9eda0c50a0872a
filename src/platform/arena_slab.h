// Slabs: one segment cut into equal blocks of one size class, owned by one
// heap. Callers hold the heap's lock.
#pragma once
#include "platform/arena_layout.h"

namespace zal::arena::detail {

Slab* slab_create(Heap* heap, int size_class);
// Returns the slab's segment to the pool and frees its bookkeeping.
void slab_destroy(Heap* heap, Slab* slab);

void partial_link(Heap* heap, Slab* slab);
void partial_unlink(Heap* heap, Slab* slab);

}  // namespace zal::arena::detail
