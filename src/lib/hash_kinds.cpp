// The ten hash kinds. Bytes count as signed 8-bit values; all arithmetic
// wraps at 32 bits; every kind but 0 keeps the low 31 bits.
#include <cstring>

#include "lib/checksums.h"

namespace zal {

namespace {

uint32_t signed_byte(uint8_t b) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(b))); }

// The digest read as "0x" and 32 hexadecimal digits: the low 64 bits of that
// number are its last 16 digits, and the low 32 bits of those its last 8.
uint32_t md5_kind(const uint8_t* bytes, size_t n) {
    const void* zero = std::memchr(bytes, 0, n);
    if (zero) n = static_cast<size_t>(static_cast<const uint8_t*>(zero) - bytes);
    uint8_t d[16];
    md5_digest(bytes, n, d);
    return (uint32_t{d[12]} << 24) | (uint32_t{d[13]} << 16) | (uint32_t{d[14]} << 8) | d[15];
}

}  // namespace

std::optional<uint32_t> hash_kind(int kind, const uint8_t* bytes, size_t n) {
    uint32_t h = 0;
    switch (kind) {
    case 0:
        for (size_t i = 0; i < n; ++i) h += (signed_byte(bytes[i]) * 31u) ^ static_cast<uint32_t>(n - i);
        return h;
    case 1: {
        uint32_t a = 63689;
        for (size_t i = 0; i < n; ++i) {
            h = h * a + signed_byte(bytes[i]);
            a *= 378551u;
        }
        break;
    }
    case 2:
        h = 1315423911u;
        for (size_t i = 0; i < n; ++i) h ^= (h << 5) + (h >> 2) + signed_byte(bytes[i]);
        break;
    case 3:
        for (size_t i = 0; i < n; ++i) {
            h = (h << 4) + signed_byte(bytes[i]);
            uint32_t g = h & 0xF0000000u;
            if (g) h = (h & 0x0FFFFFFFu) ^ (g >> 24);
        }
        break;
    case 4:
        for (size_t i = 0; i < n; ++i) {
            h = (h << 4) + signed_byte(bytes[i]);
            uint32_t g = h & 0xF0000000u;
            if (g) h = (h ^ (g >> 24)) & ~g;
        }
        break;
    case 5:
        for (size_t i = 0; i < n; ++i) h = h * 131u + signed_byte(bytes[i]);
        break;
    case 6:
        for (size_t i = 0; i < n; ++i) h = h * 0x1003Fu + signed_byte(bytes[i]);
        break;
    case 7:
        h = 5381;
        for (size_t i = 0; i < n; ++i) h = h * 33u + signed_byte(bytes[i]);
        break;
    case 8:
        for (size_t i = 0; i < n; ++i) {
            uint32_t c = signed_byte(bytes[i]);
            if (i % 2 == 0) h ^= (h << 7) ^ (h >> 3) ^ c;
            else h ^= ~((h << 11) ^ (h >> 5) ^ c);
        }
        break;
    case 9:
        h = md5_kind(bytes, n);
        break;
    default:
        return std::nullopt;
    }
    return h & 0x7FFFFFFFu;
}

}  // namespace zal
