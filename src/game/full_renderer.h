// The full renderer: one source rectangle of one surface drawn with
// scaling, mirroring, texture offsets, rotation, blending, tint, light and
// the shader effects, clipped. Every draw leaves the render target's
// surface, clip, blend level and shader as it found them.
#pragma once
#include <cstdint>

#include "game/draw_context.h"

namespace zal::game {

// Option bits read by the renderer.
constexpr uint32_t kMirrorX = 0x10000000;       // low options
constexpr uint32_t kCheckerboard = 0x20;        // low options
constexpr uint32_t kMirrorY = 0x1;              // high options
constexpr uint32_t kSmoothing = 0x100, kInversion = 0x1000, kGreyscale = 0x10000;   // high options

struct RenderRequest {
    const Surface* surface = nullptr;
    Surface* target = nullptr;        // null = the render target's surface
    int x = 0, y = 0, w = 0, h = 0;
    int src_x = 0, src_y = 0, src_w = 0, src_h = 0;   // 0 size = up to the surface's edge
    double angle = 0;                 // radians
    int alpha = -1;                   // -1 none, 0..254 blend level, 255 opaque
    int32_t tint = -1;
    int tint_level = 0;
    int light = -1;                   // -1 none
    int offset_x = 0, offset_y = 0;
    Rect clip;                        // relative to (x, y); all 0 = none
    uint32_t options_low = 0, options_high = 0;
};

void render(DrawContext& dc, const RenderRequest& request);

}  // namespace zal::game
