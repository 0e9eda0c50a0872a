// Owned-block chains: separately allocated blocks whose addresses are
// stored inside a variable's buffer (text slots, matrix items), so that
// they are duplicated and freed with the variable.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/variable.h"

namespace zal {

namespace arena { struct Heap; }

// Puts a record at the head of the chain; the record comes from heap.
OwnedBlock* owned_add(OwnedBlock*& head, arena::Heap* heap, void* block, void* slot, int32_t type);
OwnedBlock* owned_find(OwnedBlock* head, const void* block);
// The record that holds this block for this slot (any slot when the
// record has none).
OwnedBlock* owned_find_slot(OwnedBlock* head, const void* block, const void* slot);
// Unlinks the record and frees it and its block.
void owned_release(OwnedBlock*& head, OwnedBlock* ob);
void owned_free_all(OwnedBlock*& head);
// Duplicates every block of src; slots inside [src_base, src_base+size)
// are moved to the same offset from dst_base and receive the copy's address.
OwnedBlock* owned_duplicate(const OwnedBlock* src, const void* src_base, void* dst_base, size_t size,
                            arena::Heap* heap);
// After a buffer moved: slots that pointed into the old buffer point into
// the new one; slots beyond new_size lose their block.
void owned_rebase(OwnedBlock*& head, const void* old_base, size_t old_size, void* new_base, size_t new_size);

// The address stored in a slot, read in the slot's own format.
void* read_slot_address(const void* slot, int32_t type);
void write_slot_address(void* slot, int32_t type, const void* block);

}  // namespace zal
