/*
 * Applies the EffectShader effects to each pixel, plus a light-only fast path for whole rows.
 * Levels 0..255 are clamped and reduced to 0..31 by level32, then used as 32nds by mix32. For
 * example, light 128 becomes 16, so a pixel is weighed 16/32 against black.
 */
#include "game/pixel_shader.h"

namespace zal::game {

namespace {

uint32_t level32(int level) { return static_cast<uint32_t>(level < 0 ? 0 : (level > 255 ? 255 : level)) >> 3; }

}  // namespace

void light_row(uint16_t* d, const uint16_t* s, int n, int32_t key, int light_level) {
    // mix32(0, p, level) with the black side's term dropped: one multiplication by 32 - level.
    const uint32_t weight = 32 - level32(light_level);
    auto dark = [weight](uint16_t p) { return unspread((spread(p) * weight) >> 5); };
    if (key < 0 || key > 0xFFFF) {
        for (int i = 0; i < n; ++i) d[i] = dark(s[i]);
        return;
    }
    const uint16_t k = static_cast<uint16_t>(key);
    // Keyed source pixels keep the destination pixel, just as shade() returns d for them.
    for (int i = 0; i < n; ++i) d[i] = s[i] == k ? d[i] : dark(s[i]);
}

uint16_t EffectShader::shade(uint16_t s, uint16_t d) {
    if (static_cast<int32_t>(s) == key) return d;
    if (tint != -1) s = mix32(static_cast<uint16_t>(tint), s, level32(tint_level));
    if (light_level != 0) s = mix32(0, s, level32(light_level));
    if (greyscale) {
        uint32_t g = (((s >> 11) & 0x1F) + ((s >> 6) & 0x1F) + (s & 0x1F)) / 3;
        s = static_cast<uint16_t>(g << 11 | (g << 1) << 5 | g);
    }
    if (inversion) s = static_cast<uint16_t>(~s);
    if (smoothing) {
        // Smoothing keeps a running average across calls, 40% of this pixel and 60% of the earlier
        // ones, so the order of shading matters and reset() clears it.
        acc_r = 0.4f * ((s >> 11) & 0x1F) + 0.6f * acc_r;
        acc_g = 0.4f * ((s >> 5) & 0x3F) + 0.6f * acc_g;
        acc_b = 0.4f * (s & 0x1F) + 0.6f * acc_b;
        s = static_cast<uint16_t>(static_cast<uint32_t>(acc_r) << 11 | static_cast<uint32_t>(acc_g) << 5 |
                                  static_cast<uint32_t>(acc_b));
    }
    if (checkerboard) {
        toggle = !toggle;
        if (toggle) return d;
    }
    return s;
}

}  // namespace zal::game
