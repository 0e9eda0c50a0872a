/*
 * Measures the text both as little-endian UTF-16 units and as bytes, then checks the indices the
 * two readings share against the code page.
 */
#include "platform/wide_detect.h"

#include "platform/text.h"

namespace zal {

bool buffer_looks_wide(const unsigned char* bytes, size_t limit) {
    auto unit = [&](size_t i) { return static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)); };
    size_t w = 0;
    while (2 * w + 1 < limit && unit(w) != 0) ++w;
    // A limit below two bytes also leaves w at 0, so it counts as wide.
    if (w == 0) return true;
    size_t b = 0;
    while (b < limit && bytes[b] != 0) ++b;
    for (size_t i = 0; i < w && i < b; ++i) {
        char16_t u = unit(i);
        if (static_cast<unsigned char>(u & 0xFF) != unicode_to_cp1252(u)) return false;
    }
    return true;
}

}  // namespace zal
