// Cyclic redundancy checks, the ten string hash kinds and the password
// scrambler, on plain bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zal {

// CRC-16/ARC: reflected polynomial 0xA001, initial value 0, no final inversion.
uint16_t crc16_arc(const uint8_t* bytes, size_t n);
// The CRC-32 of the zlib and PNG checksum (reflected 0xEDB88320, inverted on entry and exit).
uint32_t crc32_reflected(const uint8_t* bytes, size_t n);

// Hash kinds 0 .. 9 of n bytes (kind 9 reads up to the first zero byte
// within the n); no value for other kinds.
std::optional<uint32_t> hash_kind(int kind, const uint8_t* bytes, size_t n);

// The 16-byte MD5 digest.
void md5_digest(const uint8_t* bytes, size_t n, uint8_t digest[16]);

// Password scrambling of n units in place: the key stream is the password's
// bytes and one zero byte, repeated; scrambling subtracts the key, unscrambling adds it.
void scramble_bytes(uint8_t* units, size_t n, std::string_view password, bool scramble);
// n 16-bit little-endian units at any alignment; each key byte counts as a
// signed 8-bit number.
void scramble_units(uint8_t* bytes, size_t n, std::string_view password, bool scramble);

}  // namespace zal
