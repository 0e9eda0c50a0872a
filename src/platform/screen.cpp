/*
 * Reads the screen size from the environment and builds one process-wide frame, filled with white,
 * that drawing code writes into; screen_hash folds the pixels into an FNV-1a value for comparing
 * frames.
 */
#include "platform/screen.h"

#include <cstdlib>
#include <cstring>

namespace zal {

bool parse_screen_size(const char* text, int& width, int& height) {
    if (!text) return false;
    char* end = nullptr;
    long w = std::strtol(text, &end, 10);
    if (end == text || (*end != 'x' && *end != 'X')) return false;
    const char* rest = end + 1;
    long h = std::strtol(rest, &end, 10);
    if (end == rest || *end != '\0') return false;
    // Both outputs are written only after every check passes, so a rejected text such as "8x8"
    // leaves the defaults in place.
    if (w < 16 || h < 16 || w > 4096 || h > 4096) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

Screen& device_screen() {
    static Screen screen = [] {
        Screen s;
        parse_screen_size(std::getenv("ZAL_SCREEN"), s.width, s.height);
        s.pixels.assign(static_cast<size_t>(s.width) * s.height, 0xFFFF);
        return s;
    }();
    return screen;
}

uint32_t screen_hash(const Screen& screen) {
    uint32_t h = 2166136261u;
    for (uint16_t p : screen.pixels) {
        h = (h ^ (p & 0xFF)) * 16777619u;
        h = (h ^ (p >> 8)) * 16777619u;
    }
    return h;
}

}  // namespace zal
