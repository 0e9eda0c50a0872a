// Off-screen RGB565 surfaces. Pixels live in the address arena so that a
// locked surface hands programs a usable address; the handle a program
// holds is the arena address of a small token block, looked up in the set
// of live surfaces, so a made-up or freed handle finds nothing.
#pragma once
#include <cstdint>

#include "game/rect.h"

namespace zal::game {

constexpr int kMaxSurfaceSide = 8192;
constexpr int64_t kMaxSurfacePixels = 4096LL * 4096;

struct Surface {
    int width = 0;
    int height = 0;
    int pitch = 0;               // bytes per row
    uint16_t* pixels = nullptr;  // arena block, rows top to bottom
    int32_t key = -1;            // colour not drawn by keyed blits; -1 none
    uint32_t handle = 0;

    uint16_t* row(int y) const { return reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(pixels) + y * pitch); }
    Rect bounds() const { return {0, 0, width, height}; }
};

// A new surface cleared to colour 0, or null when the size is not 1..8192
// on each side (at most 16 Mpixels) or memory is short.
Surface* surface_create(int width, int height);
// The same without the limit on one side (only the pixel count is bounded):
// for the engine's own wide strips, which programs never draw with.
Surface* surface_create_strip(int width, int height);
// Releases a live surface; null and released surfaces are ignored.
void surface_release(Surface* surface);
// The live surface of a handle, or null.
Surface* surface_from_handle(uint32_t handle);
int live_surface_count();

}  // namespace zal::game
