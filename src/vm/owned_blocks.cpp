// Owned-block chains hung on stack cells while a value is being built.
#include <cstring>
#include "platform/arena.h"
#include "vm/machine.h"
#include "vm/owned_blocks.h"

namespace zal {

// Reads each record's next link before freeing that record, because the record's memory is gone
// afterwards; a null chain frees nothing.
void free_owned_chain(OwnedBlock* chain) {
    while (chain) {
        OwnedBlock* next = chain->next;
        arena::free(chain->block);
        arena::free(chain);
        chain = next;
    }
}

// Rebuilds the chain in the same order on the current application's heap, or the process heap when
// there is none; if a record cannot be allocated, copying stops and the chain built so far is
// returned.
OwnedBlock* copy_owned_chain(const OwnedBlock* chain) {
    OwnedBlock* head = nullptr;
    OwnedBlock* tail = nullptr;
    arena::Heap* heap = vm.app ? vm.app->heap : arena::process_heap();
    for (; chain; chain = chain->next) {
        auto* rec = static_cast<OwnedBlock*>(arena::alloc(heap, sizeof(OwnedBlock)));
        if (!rec) break;
        *rec = *chain;
        // The links copied from the original are cleared here so that the record can be linked
        // into the new chain below.
        rec->next = rec->prev = nullptr;
        // The copy gets its own block of the same size holding the same bytes; if that allocation
        // fails, the record is left with a null block.
        long size = arena::block_size(chain->block);
        if (size >= 0) {
            rec->block = arena::alloc(heap, static_cast<size_t>(size));
            if (rec->block) std::memcpy(rec->block, chain->block, static_cast<size_t>(size));
        }
        if (tail) {
            tail->next = rec;
            rec->prev = tail;
        } else {
            head = rec;
        }
        tail = rec;
    }
    return head;
}

}  // namespace zal
