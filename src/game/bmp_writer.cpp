/*
 * Writes a 16-bit surface as a BMP file. The file has a 14-byte file header, then a 40-byte info
 * header with bit-field compression. Next come three 32-bit masks for 5-6-5 red, green and blue,
 * then the pixel rows bottom-up, each padded to a multiple of four bytes.
 */
#include <cstdio>
#include <string>

#include "game/image_files.h"

namespace zal::game {

namespace {

void put16(std::string& out, uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

}  // namespace

bool save_bmp(const Surface& s, const std::string& path) {
    // For example, width 3 gives 6 bytes of pixels, rounded up to row_bytes 8.
    const uint32_t row_bytes = (static_cast<uint32_t>(s.width) * 2 + 3) & ~3u;
    const uint32_t image_bytes = row_bytes * static_cast<uint32_t>(s.height);
    constexpr uint32_t kDataOffset = 14 + 40 + 12;
    std::string out;
    out.reserve(kDataOffset + image_bytes);
    out += "BM";
    put32(out, kDataOffset + image_bytes);
    put32(out, 0);
    put32(out, kDataOffset);
    put32(out, 40);
    put32(out, static_cast<uint32_t>(s.width));
    put32(out, static_cast<uint32_t>(s.height));   // positive: rows bottom-up
    put16(out, 1);
    put16(out, 16);
    put32(out, 3);                                 // bit fields
    put32(out, image_bytes);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0xF800);
    put32(out, 0x07E0);
    put32(out, 0x001F);
    for (int y = s.height - 1; y >= 0; --y) {
        const uint16_t* row = s.row(y);
        for (int x = 0; x < s.width; ++x) put16(out, row[x]);
        for (uint32_t pad = static_cast<uint32_t>(s.width) * 2; pad < row_bytes; ++pad) out += '\0';
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    // The whole image is built in memory first. False comes from a failed open, a short write or a
    // failed close.
    if (f == nullptr) return false;
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace zal::game
