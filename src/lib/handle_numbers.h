// Handles of the library's tables are whole numbers from 1 up to 2^32 - 1;
// anything else names nothing.
#pragma once
#include <cstdint>

namespace zal {

inline bool handle_key(double handle, uint32_t& key) {
    if (!(handle >= 1 && handle <= 4294967295.0)) return false;
    key = static_cast<uint32_t>(handle);
    return key == handle;
}

}  // namespace zal
