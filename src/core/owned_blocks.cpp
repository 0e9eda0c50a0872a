/*
 * Keeps a doubly linked chain of records, each pairing a separately allocated arena block with the
 * slot that stores its address and that slot's type code. Records are pushed at the head, found by
 * block or by block and slot, and released by unlinking the record and freeing both the block and
 * the record. read_slot_address and write_slot_address convert between a block pointer and its
 * stored form: an 8-byte double, an 8-byte integer or 4 bytes. owned_duplicate and owned_rebase
 * keep the slot pointers valid when the buffer holding the slots is copied or moved.
 */
#include "core/owned_blocks.h"

#include <cstring>

#include "platform/arena.h"

namespace zal {

// When the arena allocation fails, nothing is linked and null is returned, so the block stays off
// the chain.
OwnedBlock* owned_add(OwnedBlock*& head, arena::Heap* heap, void* block, void* slot, int32_t type) {
    auto* ob = static_cast<OwnedBlock*>(arena::alloc(heap, sizeof(OwnedBlock)));
    if (!ob) return nullptr;
    ob->block = block;
    ob->slot = slot;
    ob->type = type;
    ob->next = head;
    if (head) head->prev = ob;
    head = ob;
    return ob;
}

OwnedBlock* owned_find(OwnedBlock* head, const void* block) {
    if (!block) return nullptr;
    for (OwnedBlock* ob = head; ob; ob = ob->next)
        if (ob->block == block) return ob;
    return nullptr;
}

// A record whose slot is null matches any slot, and a null block never matches.
OwnedBlock* owned_find_slot(OwnedBlock* head, const void* block, const void* slot) {
    if (!block) return nullptr;
    for (OwnedBlock* ob = head; ob; ob = ob->next)
        if (ob->block == block && (!ob->slot || ob->slot == slot)) return ob;
    return nullptr;
}

// A record with no predecessor is the head, so the head moves to its successor; the record's own
// links are left untouched.
static void unlink(OwnedBlock*& head, OwnedBlock* ob) {
    if (ob->prev) ob->prev->next = ob->next;
    else head = ob->next;
    if (ob->next) ob->next->prev = ob->prev;
}

void owned_release(OwnedBlock*& head, OwnedBlock* ob) {
    if (!ob) return;
    unlink(head, ob);
    // The block goes first, because freeing the record would make ob->block unreadable.
    arena::free(ob->block);
    arena::free(ob);
}

// Each release unlinks the current head, so head advances until the chain is empty.
void owned_free_all(OwnedBlock*& head) {
    while (head) owned_release(head, head);
}

// An ET_I64 slot is read as 8 bytes but only its low 32 bits form the address; for example,
// 4294967312 gives 16.
void* read_slot_address(const void* slot, int32_t type) {
    if (!slot) return nullptr;
    switch (type) {
        case ET_F64: {
            double d;
            std::memcpy(&d, slot, 8);
            return arena::pointer_from(d);
        }
        case ET_I64: {
            int64_t v;
            std::memcpy(&v, slot, 8);
            return arena::pointer_from(static_cast<double>(static_cast<uint32_t>(v)));
        }
        default: {
            uint32_t v;
            std::memcpy(&v, slot, 4);
            return arena::pointer_from(v);
        }
    }
}

void write_slot_address(void* slot, int32_t type, const void* block) {
    if (!slot) return;
    uint32_t a = arena::address_of(block);
    switch (type) {
        case ET_F64: {
            double d = a;
            std::memcpy(slot, &d, 8);
            break;
        }
        case ET_I64: {
            int64_t v = a;
            std::memcpy(slot, &v, 8);
            break;
        }
        default:
            std::memcpy(slot, &a, 4);
    }
}

// The block's size comes from the arena when known, else the block is taken as NUL-terminated text
// and strlen+1 bytes are copied. A zero size still allocates one byte.
static void* duplicate_block(const void* block, arena::Heap* heap) {
    long n = arena::block_size(block);
    if (n < 0) n = static_cast<long>(std::strlen(static_cast<const char*>(block)) + 1);
    void* copy = arena::alloc(heap, n ? n : 1);
    if (copy && n) std::memcpy(copy, block, n);
    return copy;
}

OwnedBlock* owned_duplicate(const OwnedBlock* src, const void* src_base, void* dst_base, size_t size,
                            arena::Heap* heap) {
    // Walk to the tail first so that the copy keeps the source's order.
    const OwnedBlock* tail = src;
    while (tail && tail->next) tail = tail->next;
    OwnedBlock* head = nullptr;
    auto* sb = static_cast<const char*>(src_base);
    // owned_add pushes at the head, so walking from the tail back leaves the copy in the source's
    // order. Blocks whose copy fails are skipped. A slot inside the source buffer keeps its
    // offset; with src_base 0x1000, slot 0x1008 and dst_base 0x2000 the new slot is 0x2008. A slot
    // outside it becomes null in the copy.
    for (const OwnedBlock* ob = tail; ob; ob = ob->prev) {
        void* copy = duplicate_block(ob->block, heap);
        if (!copy) continue;
        void* slot = nullptr;
        auto* s = static_cast<const char*>(ob->slot);
        if (s && sb && s >= sb && s < sb + size) {
            slot = static_cast<char*>(dst_base) + (s - sb);
            write_slot_address(slot, ob->type, copy);
        }
        owned_add(head, heap, copy, slot, ob->type);
    }
    return head;
}

// Slots outside the old buffer are left as they are.
void owned_rebase(OwnedBlock*& head, const void* old_base, size_t old_size, void* new_base, size_t new_size) {
    auto* ob_base = static_cast<const char*>(old_base);
    OwnedBlock* ob = head;
    while (ob) {
        // next is saved first because owned_release frees ob.
        OwnedBlock* next = ob->next;
        auto* s = static_cast<const char*>(ob->slot);
        if (s && s >= ob_base && s < ob_base + old_size) {
            size_t off = static_cast<size_t>(s - ob_base);
            // The slot must still have 4 bytes in the new buffer; offset 12 survives a 16-byte
            // buffer but is released in a 15-byte one.
            if (off + 4 <= new_size) ob->slot = static_cast<char*>(new_base) + off;
            else owned_release(head, ob);
        }
        ob = next;
    }
}

}  // namespace zal
