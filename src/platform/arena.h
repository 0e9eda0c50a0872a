// The low address arena: every block whose address a ZAL program can see
// comes from one region below 2 GiB, so addresses fit in 32 bits. Each
// program image has a private heap destroyed wholesale; shared data uses
// the process heap.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/numtext.h"

namespace zal::arena {

struct Heap;

// Reserves the region; called once at start-up (and lazily by the first
// allocation). Returns false when no low region can be reserved.
bool init();
Heap* process_heap();
Heap* heap_create();
// Frees every block of the heap at once; null and already destroyed heaps
// are ignored. The process heap is emptied and stays usable.
void heap_destroy(Heap* heap);

void* alloc(Heap* heap, size_t size);            // zero-filled; a null heap means the process heap
// Keeps the block's heap; new bytes zeroed. A null block allocates from the
// process heap; an address that is not a live block gives null.
void* realloc(void* block, size_t size);
void free(void* block);                          // null and foreign pointers are ignored
char* strdup(Heap* heap, const char* text);
char16_t* wcsdup(Heap* heap, const char16_t* text);

// Exact requested size of the live block starting at p, or -1 when p is
// not the start of a live block of the arena.
long block_size(const void* p);
// The live block that holds the byte at p: its start and exact requested
// size. False when p is outside every live block of the arena.
bool block_containing(const void* p, void** start, size_t* size);
bool contains(const void* p);  // inside the reserved region
// The reserved region (null and 0 before init or when it failed).
void* region_start();
size_t region_bytes();
// The heap a live block belongs to, or null.
Heap* heap_of(const void* p);

inline uint32_t address_of(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }
// NaN and out-of-range numbers go through the defined conversion, never
// undefined behaviour.
inline void* pointer_from(double address) {
    return reinterpret_cast<void*>(static_cast<uintptr_t>(static_cast<uint32_t>(to_int64(address))));
}

}  // namespace zal::arena
