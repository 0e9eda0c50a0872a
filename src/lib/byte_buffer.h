// A buffer argument of the byte built-ins (compress, encrypt, checksums):
// a non-zero number is an address, else the element or field slot, else
// the text or memory block the argument carries. Its size comes from the
// arena's record of the block: an address must start a live block; a slot
// reaches to the end of its variable's buffer. Anything else has no bytes.
#pragma once
#include <cstddef>
#include <cstdint>

#include "vm/machine.h"

namespace zal {

struct ByteBuffer {
    uint8_t* bytes = nullptr;   // null: nothing may be read or written
    size_t size = 0;
    bool wide = false;          // wide text, or a block made for wide text
};

ByteBuffer byte_buffer(const Cell& c);

// A length argument limited to 0 .. the buffer's size (negative gives 0).
size_t clamp_length(const ByteBuffer& b, int64_t length);

}  // namespace zal
