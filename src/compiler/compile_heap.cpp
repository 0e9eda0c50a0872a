/*
 * Hands out zero-filled blocks, rounded to 8 bytes, by moving a cursor through chunks that are
 * freed only with the heap.
 */
#include "compiler/compile_heap.h"
#include <cstring>

namespace zal {

void* CompileHeap::alloc(size_t size) {
    // Rounds up to a multiple of 8, so 13 becomes 16. A request that doesn't fit abandons the
    // current chunk's rest.
    size = (size + 7) & ~size_t(7);
    if (size > chunk_left_) {
        size_t chunk = size > kChunk ? size : kChunk;
        chunks_.emplace_back(new char[chunk]);
        cursor_ = chunks_.back().get();
        chunk_left_ = chunk;
    }
    void* block = cursor_;
    cursor_ += size;
    chunk_left_ -= size;
    used_ += size;
    std::memset(block, 0, size);
    return block;
}

char* CompileHeap::copy_text(const char* text, size_t length) {
    char* copy = static_cast<char*>(alloc(length + 1));
    if (length) std::memcpy(copy, text, length);
    copy[length] = 0;
    return copy;
}

}  // namespace zal
