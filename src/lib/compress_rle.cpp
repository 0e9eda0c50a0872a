// Run-length coding: runs of 4 or more equal bytes (at most 32768) become
// marker, count - 1 (one or two bytes), value; a short run of the marker
// value becomes marker, count - 1; other short runs stay literal.
#include "lib/byte_codecs.h"

namespace zal::codec {

namespace {

constexpr size_t kLongestRun = 32768;

}  // namespace

size_t rle_encode(const uint8_t* in, size_t n, uint8_t* out) {
    if (n == 0) return 0;
    const uint8_t marker = least_frequent_byte(in, n);
    size_t o = 0;
    out[o++] = marker;
    size_t i = 0;
    while (i < n) {
        const uint8_t value = in[i];
        size_t run = 1;
        while (i + run < n && run < kLongestRun && in[i + run] == value) ++run;
        if (run >= 4) {
            out[o++] = marker;
            if (run > 128) out[o++] = static_cast<uint8_t>(((run - 1) >> 8) | 0x80);
            out[o++] = static_cast<uint8_t>((run - 1) & 0xFF);
            out[o++] = value;
        } else if (value == marker) {
            out[o++] = marker;
            out[o++] = static_cast<uint8_t>(run - 1);
        } else {
            for (size_t k = 0; k < run; ++k) out[o++] = value;
        }
        i += run;
    }
    return o;
}

size_t rle_decode(const uint8_t* in, size_t n, uint8_t* out, size_t capacity) {
    if (n == 0) return 0;
    const uint8_t marker = in[0];
    size_t i = 1, o = 0;
    auto emit = [&](uint8_t value, size_t count) {
        if (count > capacity - o) count = capacity - o;
        for (size_t k = 0; k < count; ++k) out[o++] = value;
    };
    while (i < n && o < capacity) {
        uint8_t b = in[i++];
        if (b != marker) {
            out[o++] = b;
            continue;
        }
        if (i >= n) break;   // a marker cut off at the end
        size_t count = in[i++];
        if (count <= 2) {
            emit(marker, count + 1);
            continue;
        }
        if (count & 0x80) {
            if (i >= n) break;
            count = ((count & 0x7F) << 8) + in[i++];
        }
        if (i >= n) break;
        emit(in[i++], count + 1);
    }
    return o;
}

}  // namespace zal::codec
