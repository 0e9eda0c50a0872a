// The drawing context of the display kit: the surface drawn into, its clip
// rectangle, the blend level and the pixel-shader hook. Every drawn pixel
// goes through put(): shader first, then the blend level.
#pragma once
#include <cstdint>

#include "game/rect.h"
#include "game/rgb565.h"
#include "game/surface.h"

namespace zal::game {

// Sees each drawn source pixel (never the colour key) over the destination
// pixel and answers the pixel to write.
struct PixelShader {
    virtual ~PixelShader() = default;
    virtual uint16_t shade(uint16_t source, uint16_t destination) = 0;
};

constexpr int kOpaque = 255;

struct DrawContext {
    Surface* target = nullptr;
    Rect clip;                       // empty = the whole target
    int blend = kOpaque;             // 0..255; 252 and above draw opaque
    PixelShader* shader = nullptr;

    // The rectangle drawing may touch: the clip inside the target, never beyond it.
    Rect area() const {
        if (target == nullptr) return {};
        return clip.empty() ? target->bounds() : intersect(clip, target->bounds());
    }
    bool plain() const { return shader == nullptr && blend >= 252; }
    void put(uint16_t* d, uint16_t s) const {
        if (shader != nullptr) s = shader->shade(s, *d);
        if (blend < 252) s = mix32(s, *d, static_cast<uint32_t>(blend < 0 ? 0 : blend) >> 3);
        *d = s;
    }
};

// Sets the blend level; levels outside 0..255 are taken as the nearest.
inline void set_blend(DrawContext& dc, int level) { dc.blend = level < 0 ? 0 : (level > 255 ? 255 : level); }

}  // namespace zal::game
