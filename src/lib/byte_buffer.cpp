/*
 * Turns a buffer argument of the byte built-ins into a pointer and a size, bounded by the arena's
 * record of the block. byte_buffer tries a non-zero number as an address, then the slot, which is
 * searched for through its variable and that variable's parents, then the carried data.
 */
#include "lib/byte_buffer.h"

#include "core/scope.h"
#include "platform/arena.h"

namespace zal {

namespace {

ByteBuffer whole_block(void* p) {
    ByteBuffer b;
    // A size of zero or below (not a live block, or an empty one) leaves bytes null.
    long size = p ? arena::block_size(p) : -1;
    if (size > 0) {
        b.bytes = static_cast<uint8_t*>(p);
        b.size = static_cast<size_t>(size);
    }
    return b;
}

// The rest of the buffer of the variable (or of a structure holding it)
// that the slot lies in.
ByteBuffer slot_buffer(Var* v, void* slot) {
    auto* s = static_cast<uint8_t*>(slot);
    // At most 64 levels of parents are searched; a deeper chain yields no bytes.
    for (int depth = 0; v && depth < 64; v = v->parent, ++depth) {
        ByteBuffer whole = whole_block(v->data);
        if (whole.bytes && s >= whole.bytes && s < whole.bytes + whole.size) {
            size_t offset = static_cast<size_t>(s - whole.bytes);
            // A slot 10 bytes into a 40-byte block gives 30 bytes from the slot.
            return {s, whole.size - offset, false};
        }
    }
    return {};
}

}  // namespace

ByteBuffer byte_buffer(const Cell& c) {
    if (c.number != 0) return whole_block(arena::pointer_from(c.number));
    if (c.slot) return c.var ? slot_buffer(resolve_alias(c.var), c.slot) : ByteBuffer{};
    ByteBuffer b = whole_block(c.data);
    Var* v = c.var ? resolve_alias(c.var) : nullptr;
    // Width is set only on this path; address and slot buffers are never wide.
    if (v && (v->flags & VF_MEMORY_BLOCK)) b.wide = (v->flags & VF_WIDE) != 0;
    else b.wide = (c.flags & CF_WIDE) != 0;
    return b;
}

size_t clamp_length(const ByteBuffer& b, int64_t length) {
    if (length <= 0) return 0;
    return static_cast<uint64_t>(length) < b.size ? static_cast<size_t>(length) : b.size;
}

}  // namespace zal
