// RGB565 colour arithmetic shared by the rasteriser and the shader.
#pragma once
#include <cstdint>

namespace zal::game {

// 8-bit channels to RGB565, the way g_RGB builds it.
inline uint16_t rgb565(uint32_t r, uint32_t g, uint32_t b) {
    return static_cast<uint16_t>((((g & 0xFC) | (r & 0xF8) << 5) << 3 | (b & 0xFF) >> 3) & 0xFFFF);
}

// The three fields spread apart (green moved 16 bits up) so one 32-bit
// multiplication weighs all of them.
constexpr uint32_t kSpreadMask = 0x07E0F81F;
inline uint32_t spread(uint16_t p) { return (p | (static_cast<uint32_t>(p) << 16)) & kSpreadMask; }
inline uint16_t unspread(uint32_t x) {
    x &= kSpreadMask;
    return static_cast<uint16_t>(x | (x >> 16));
}

// s weighed by level / 32 (0..32) over d.
inline uint16_t mix32(uint16_t s, uint16_t d, uint32_t level) {
    return unspread((spread(s) * level + spread(d) * (32 - level)) >> 5);
}

}  // namespace zal::game
