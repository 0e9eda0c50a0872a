// Addresses handed to the raw memory built-ins. An address inside the
// arena must lie in a live block and the whole range must end inside that
// block; otherwise the built-in reports a runtime error and touches
// nothing. Memory outside the arena (a pointer a native library handed
// out) is accessed as it is: an unmapped address raises a processor fault,
// which the run loop's guard turns into an "Access violation" exception.
#pragma once
#include <cstddef>
#include <cstdint>

#include "vm/machine.h"

namespace zal {

struct RawAddress {
    unsigned char* p = nullptr;
    // Bytes the argument itself allows from p (the number field of a
    // variable reference); 0 when the arena's blocks decide.
    size_t limit = 0;
};

// A non-zero number is the address; otherwise an element or field
// reference gives its slot and a text or block its data. A memory block
// variable stands for its buffer whatever value it reads as.
RawAddress address_argument(const Cell& c);

// True when count bytes from a may be accessed; otherwise reports why,
// naming the built-in. A negative count is refused too.
bool raw_range_allowed(const char* builtin, const RawAddress& a, double count);
bool raw_range_allowed(const char* builtin, const RawAddress& a, size_t count);

// Byte-wise access that works for any alignment and, outside the arena,
// lets a fault name the address itself.
void raw_read(void* to, const void* from, size_t n);
void raw_write(void* to, const void* from, size_t n);
void raw_move(void* to, const void* from, size_t n);
void raw_fill(void* to, unsigned char value, size_t n);
int raw_compare(const void* a, const void* b, size_t n);
// Offset of the first byte equal to value, or -1.
long raw_find(const void* p, unsigned char value, size_t n);

}  // namespace zal
