// The device screen: one frame of 16-bit RGB565 pixels that forms,
// dialogs, controls and menus draw into. Its size is 240 x 320 unless
// ZAL_SCREEN=WIDTHxHEIGHT says otherwise.
#pragma once
#include <cstdint>
#include <vector>

namespace zal {

struct Screen {
    int width = 240;
    int height = 320;
    std::vector<uint16_t> pixels;   // rows top to bottom
    uint32_t change_count = 0;      // bumped by every drawing change, for the presenter
};

// The process's screen, made on first use at the configured size.
Screen& device_screen();
// Parses "WIDTHxHEIGHT" (each 16..4096); false leaves width and height alone.
bool parse_screen_size(const char* text, int& width, int& height);

// Platform colour (red | green << 8 | blue << 16) to RGB565 and back.
inline uint16_t rgb565_from_color(uint32_t color) {
    uint32_t r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}
inline void rgb888_from_565(uint16_t p, uint8_t& r, uint8_t& g, uint8_t& b) {
    r = static_cast<uint8_t>(((p >> 11) & 0x1F) * 255 / 31);
    g = static_cast<uint8_t>(((p >> 5) & 0x3F) * 255 / 63);
    b = static_cast<uint8_t>((p & 0x1F) * 255 / 31);
}

// FNV-1a over the pixels, for tests that compare screens.
uint32_t screen_hash(const Screen& screen);

}  // namespace zal
