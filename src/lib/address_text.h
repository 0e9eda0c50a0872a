// The address argument of wide, char, apichar and iswide: a non-zero
// number is the address of zero-terminated text in memory; otherwise the
// text, memory block or slot the argument carries. Memory is only read
// inside the arena, and never past the end of the block that the address
// starts.
#pragma once
#include <cstddef>
#include <string>

#include "vm/machine.h"

namespace zal {

struct AddressText {
    const unsigned char* bytes = nullptr;   // null: no readable text
    size_t limit = 0;                       // bytes that may be read
    bool known_wide = false;                // a wide text value
    bool known_narrow = false;              // an 8-bit text value
};

AddressText address_text(const Cell& c);

// The wide-text rule for a buffer of unknown width, with W its length read
// as wide text and B read as 8-bit text: wide when W is 0 or when, for every
// index i below both, the low byte of unit i equals the code-page
// conversion of unit i. A value whose width is known is not guessed.
bool detect_wide(const unsigned char* bytes, size_t limit);
bool is_wide(const AddressText& t);

// The text read in either width (up to the terminator or the limit).
std::u16string read_wide(const AddressText& t);
std::string read_narrow(const AddressText& t);

}  // namespace zal
