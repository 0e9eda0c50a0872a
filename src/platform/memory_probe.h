// Whether the process may write the byte at an address, asked of the
// operating system's map of the process rather than by touching it.
#pragma once
#include <cstdint>

namespace zal {

bool address_writable(uintptr_t address);

}  // namespace zal
