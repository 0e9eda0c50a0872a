// The three block compressors and their decompressors on plain byte
// buffers. Encoders write into a buffer of at least encoded_bound() bytes
// and answer the bytes written; decoders never read past the compressed
// length nor write past the capacity they are given, whatever the input.
#pragma once
#include <cstddef>
#include <cstdint>

namespace zal::codec {

enum Method { RunLength = 0, ShannonFano = 1, Lz77 = 2 };

// Room an encoder may need for n input bytes.
size_t encoded_bound(int method, size_t n);

// The least frequent byte value of the input, the smallest on ties.
uint8_t least_frequent_byte(const uint8_t* in, size_t n);

size_t rle_encode(const uint8_t* in, size_t n, uint8_t* out);
size_t rle_decode(const uint8_t* in, size_t n, uint8_t* out, size_t capacity);

size_t lz77_encode(const uint8_t* in, size_t n, uint8_t* out);
size_t lz77_decode(const uint8_t* in, size_t n, uint8_t* out, size_t capacity);

// 0 when a symbol would need a code longer than 32 bits.
size_t shannon_fano_encode(const uint8_t* in, size_t n, uint8_t* out);
// Decodes up to capacity bytes; stops early at the end of the bits or at a
// damaged tree or code.
size_t shannon_fano_decode(const uint8_t* in, size_t n, uint8_t* out, size_t capacity);

}  // namespace zal::codec
