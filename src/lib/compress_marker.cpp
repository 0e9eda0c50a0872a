// The marker byte shared by run-length and LZ77 streams, and worst-case
// output sizes.
#include "lib/byte_codecs.h"

namespace zal::codec {

uint8_t least_frequent_byte(const uint8_t* in, size_t n) {
    size_t counts[256] = {};
    for (size_t i = 0; i < n; ++i) ++counts[in[i]];
    int best = 0;
    for (int b = 1; b < 256; ++b)
        if (counts[b] < counts[best]) best = b;
    return static_cast<uint8_t>(best);
}

size_t encoded_bound(int method, size_t n) {
    // Shannon-Fano: the tree (at most 256 leaves of 9 bits and two bits per
    // inner step) and codes of up to 32 bits per byte.
    if (method == ShannonFano) return 4 * n + 1024;
    return 2 * n + 1;
}

}  // namespace zal::codec
