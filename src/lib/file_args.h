// How the file and package built-ins read their arguments: paths (8-bit
// text in the handheld's form) as operating-system paths, variables that
// receive a result, and buffers given by address.
#pragma once
#include <cstddef>
#include <string>

#include "vm/machine.h"

namespace zal {

// The argument's text as a resolved UTF-8 path (resolve_path).
std::string cell_os_path(const Cell& c);
// The argument's 8-bit text; a number that is 0 gives the empty text.
std::string cell_text_or_empty(const Cell& c);
// Stores a number into the variable the argument names (by reference or
// by its name); other arguments are left alone.
void store_result_number(const Cell& target, double n);

// A buffer given by address: a non-zero number is the address, otherwise
// the text, memory block or slot the argument carries. limit is how many
// bytes may be touched: the exact size of the arena block the address
// starts, else the rest of the arena; 0 outside the arena.
struct BufferArg {
    char* bytes = nullptr;
    size_t limit = 0;
};
BufferArg buffer_arg(const Cell& c);

}  // namespace zal
