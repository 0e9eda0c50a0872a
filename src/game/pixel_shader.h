// The effects shader of the renderer: tint, light, greyscale, inversion,
// smoothing and checkerboard transparency, in that order, on each drawn
// source pixel.
#pragma once
#include "game/draw_context.h"

namespace zal::game {

struct EffectShader : PixelShader {
    int32_t key = -1;
    int32_t tint = -1;
    int tint_level = 0;
    int light_level = 0;      // blends towards black; 0 = none
    bool smoothing = false, inversion = false, greyscale = false, checkerboard = false;
    float acc_r = 0, acc_g = 0, acc_b = 0;
    bool toggle = false;

    bool any() const { return tint != -1 || light_level != 0 || smoothing || inversion || greyscale || checkerboard; }
    void reset() { *this = EffectShader{}; }
    uint16_t shade(uint16_t source, uint16_t destination) override;
};

// The light level alone over a row of n source pixels: each pixel that is
// not the key (-1 = none) is written darkened exactly as shade() darkens it
// when light is the only effect, keyed pixels leave the destination as it is.
void light_row(uint16_t* d, const uint16_t* s, int n, int32_t key, int light_level);

}  // namespace zal::game
