// CRC-16/ARC and CRC-32 through 256-entry tables; CRC-32 runs eight
// tables side by side so that it takes eight bytes per step.
#include <array>
#include <cstring>

#include "lib/checksums.h"

namespace zal {

namespace {

constexpr std::array<uint16_t, 256> make_crc16_table() {
    std::array<uint16_t, 256> t{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned c = i;
        // Each entry is its byte pushed through eight shift-and-xor steps of the reflected
        // polynomial.
        for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xA001u : c >> 1;
        t[i] = static_cast<uint16_t>(c);
    }
    return t;
}

using Crc32Tables = std::array<std::array<uint32_t, 256>, 8>;

constexpr Crc32Tables make_crc32_tables() {
    Crc32Tables t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        t[0][i] = c;
    }
    // Table s gives the effect of a byte followed by s zero bytes, so one lookup per byte covers a
    // whole 8-byte group.
    for (int s = 1; s < 8; ++s)
        for (uint32_t i = 0; i < 256; ++i) t[s][i] = (t[s - 1][i] >> 8) ^ t[0][t[s - 1][i] & 0xFF];
    return t;
}

constexpr auto kCrc16 = make_crc16_table();
constexpr auto kCrc32 = make_crc32_tables();

}  // namespace

uint16_t crc16_arc(const uint8_t* bytes, size_t n) {
    uint16_t crc = 0;
    // The value starts at 0 and has no final xor, so an empty input gives 0.
    for (size_t i = 0; i < n; ++i) crc = static_cast<uint16_t>((crc >> 8) ^ kCrc16[(crc ^ bytes[i]) & 0xFF]);
    return crc;
}

uint32_t crc32_reflected(const uint8_t* bytes, size_t n) {
    uint32_t crc = 0xFFFFFFFFu;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint32_t lo, hi;
        std::memcpy(&lo, bytes + i, 4);   // little-endian host
        std::memcpy(&hi, bytes + i + 4, 4);
        lo ^= crc;
        // The first byte of the group still has seven bytes to pass through, so it uses table 7;
        // the last byte uses table 0.
        crc = kCrc32[7][lo & 0xFF] ^ kCrc32[6][(lo >> 8) & 0xFF] ^ kCrc32[5][(lo >> 16) & 0xFF] ^
              kCrc32[4][lo >> 24] ^ kCrc32[3][hi & 0xFF] ^ kCrc32[2][(hi >> 8) & 0xFF] ^
              kCrc32[1][(hi >> 16) & 0xFF] ^ kCrc32[0][hi >> 24];
    }
    // The 0 to 7 bytes left after the groups are taken one at a time.
    for (; i < n; ++i) crc = (crc >> 8) ^ kCrc32[0][(crc ^ bytes[i]) & 0xFF];
    // An empty input gives 0, since 0xFFFFFFFF xor 0xFFFFFFFF is 0.
    return crc ^ 0xFFFFFFFFu;
}

}  // namespace zal
