/*
 * Draws one rectangle of a surface under the options of a RenderRequest. render saves the
 * context's state, works out the source rectangle, the request clip and mirroring, and loads the
 * single shared EffectShader with the tint, light and option effects. It then picks one of four
 * paths: nothing when clipped away, a per-row lit blit, a plain or stretched blit, or a scratch
 * surface that is scaled and then wrapped by the offsets or rotated. Every path ends with the
 * shader reset and the saved state put back.
 */
#include "game/full_renderer.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "game/blit.h"
#include "game/pixel_shader.h"

namespace zal::game {

namespace {

// A surface of the renderer's own, outside the arena and the live set.
struct Scratch {
    std::vector<uint16_t> pixels;
    Surface surface;
    // The pitch is in bytes, two for each 16-bit pixel. The vector owns the pixels the surface
    // points at.
    Scratch(int w, int h) : pixels(static_cast<size_t>(w) * h) {
        surface.width = w;
        surface.height = h;
        surface.pitch = w * 2;
        surface.pixels = pixels.data();
    }
};

EffectShader& shader() {
    static EffectShader s;
    return s;
}

// 2 pi as 360 times the degree factor, both in single precision.
float full_turn() {
    const float degree = static_cast<float>(3.14159265358979323846 / 180.0);
    return 360.0f * degree;
}

// Clamps 64-bit sums so coordinates near the int limits cannot overflow.
int sat(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// A non-negative remainder: wrap(-3, 10) is 7 and wrap(130, 100) is 30. A size of 0 or less gives
// 0.
int64_t wrap(int64_t v, int64_t n) {
    if (n <= 0) return 0;
    v %= n;
    return v < 0 ? v + n : v;
}

// True when the draw is an unscaled, unturned copy whose only effect is the
// light level, onto another surface, opaque: light_row then gives what the
// shader would.
bool light_only(const DrawContext& dc, const EffectShader& fx, const Surface& src, const Rect& from, bool scaled,
                const RenderRequest& q) {
    return fx.light_level != 0 && fx.tint == -1 && !fx.smoothing && !fx.inversion && !fx.greyscale &&
           !fx.checkerboard && dc.blend >= 252 && !scaled && q.angle == 0 && q.offset_x == 0 && q.offset_y == 0 &&
           from.left <= from.right && from.top <= from.bottom && &src != dc.target;
}

// An unscaled blit with each row darkened by light_row.
void lit_blit(DrawContext& dc, int x, int y, const Surface& source, Rect from, int light_level) {
    BlitSpan span;
    if (!clip_blit(dc.area(), x, y, source, from, span)) return;
    for (int row = 0; row < span.rows; ++row)
        light_row(dc.target->row(span.top + row) + span.left, source.row(span.source_y + row) + span.source_x, span.n,
                  source.key, light_level);
}

}  // namespace

void render(DrawContext& dc, const RenderRequest& q) {
    if (q.surface == nullptr) return;
    const Surface& src = *q.surface;
    Surface* saved_target = dc.target;
    const Rect saved_clip = dc.clip;
    const int saved_blend = dc.blend;
    PixelShader* saved_shader = dc.shader;
    if (q.target != nullptr) dc.target = q.target;
    // Nothing has been changed yet when this returns, since a null request target leaves dc.target
    // alone.
    if (dc.target == nullptr) return;

    // A zero source size runs to the surface edge: src_x 4 with src_w 0 on a 64-wide surface gives
    // a right edge of 64.
    Rect from{q.src_x, q.src_y, q.src_w != 0 ? sat(int64_t{q.src_x} + q.src_w) : src.width,
              q.src_h != 0 ? sat(int64_t{q.src_y} + q.src_h) : src.height};
    bool scaled = q.w != from.width() || q.h != from.height();
    if (q.clip.left != 0 || q.clip.top != 0 || q.clip.right != 0 || q.clip.bottom != 0) {
        Rect c{sat(int64_t{q.x} + q.clip.left), sat(int64_t{q.y} + q.clip.top), sat(int64_t{q.x} + q.clip.right),
               sat(int64_t{q.y} + q.clip.bottom)};
        dc.clip = intersect(c, dc.area());
        // With the target cleared, no path below can draw, and the saved target comes back at the
        // end.
        if (dc.clip.empty()) dc.clip = {0, 0, 0, 0}, dc.target = nullptr;   // nothing may be drawn
    }
    // Mirroring swaps the edges and forces the scaled paths, which read the reversed rectangle.
    if (q.options_low & kMirrorX) std::swap(from.left, from.right), scaled = true;
    if (q.options_high & kMirrorY) std::swap(from.top, from.bottom), scaled = true;

    EffectShader& fx = shader();
    fx.reset();
    // -1 and 255 leave the context's own blend level in force.
    if (q.alpha >= 0 && q.alpha <= 254) set_blend(dc, q.alpha);
    if (q.tint != -1) fx.tint = q.tint & 0xFFFF, fx.tint_level = q.tint_level;
    if (q.light != -1) fx.light_level = q.light;
    fx.smoothing = q.options_high & kSmoothing;
    fx.inversion = q.options_high & kInversion;
    fx.greyscale = q.options_high & kGreyscale;
    fx.checkerboard = q.options_low & kCheckerboard;
    // The shader is installed only when some effect is on, so plain draws keep the fast path of
    // DrawContext::put.
    if (fx.any()) {
        fx.key = src.key;
        dc.shader = &fx;
    }

    if (dc.target == nullptr) {
        // clipped away entirely
    } else if (light_only(dc, fx, src, from, scaled, q)) {
        lit_blit(dc, q.x, q.y, src, from, fx.light_level);
    } else if (q.angle == 0 && q.offset_x == 0 && q.offset_y == 0) {
        if (scaled) stretch_blit(dc, {q.x, q.y, sat(int64_t{q.x} + q.w), sat(int64_t{q.y} + q.h)}, src, from);
        else blit(dc, q.x, q.y, src, from);
    } else if (q.w > 0 && q.h > 0 && q.w <= kMaxSurfaceSide && q.h <= kMaxSurfaceSide) {
        const bool rotated = q.angle != 0;
        std::vector<Scratch> scratch;
        const Surface* image = &src;
        if (scaled || rotated) {
            scratch.emplace_back(q.w, q.h);
            Surface& tmp = scratch.back().surface;
            // The scratch copy takes every pixel, colour-keyed ones too. The key is restored on
            // the scratch so the final draw still skips them.
            Surface unkeyed = src;
            unkeyed.key = -1;
            DrawContext copy;
            copy.target = &tmp;
            stretch_blit(copy, tmp.bounds(), unkeyed, from);
            tmp.key = src.key;
            image = &tmp;
        }
        if (!rotated) {
            // With w 100 and offset_x 130, ox is 30: columns 30 to 100 go to x, then columns 0 to
            // 30 to x + 70. Only one axis wraps: x when ox is non-zero, otherwise y.
            int64_t ox = wrap(q.offset_x, q.w), oy = wrap(q.offset_y, q.h);
            int64_t dw = q.w - ox, dh = q.h - oy;
            blit(dc, q.x, q.y, *image, {static_cast<int>(ox), static_cast<int>(oy), q.w, q.h});
            if (ox == 0) blit(dc, q.x, sat(q.y + dh), *image, {0, 0, q.w, static_cast<int>(q.h - dh)});
            else blit(dc, sat(q.x + dw), q.y, *image, {0, 0, static_cast<int>(q.w - dw), q.h});
        } else {
            // The blit kit turns the other way, so the request's angle is taken from a full turn.
            // The image turns about the centre of the w by h box.
            const float kit_angle = full_turn() - static_cast<float>(q.angle);
            rotated_blit(dc, sat(int64_t{q.x} + q.w / 2), sat(int64_t{q.y} + q.h / 2), *image, kit_angle);
        }
    }

    fx.reset();
    dc.shader = saved_shader;
    dc.blend = saved_blend;
    dc.clip = saved_clip;
    dc.target = saved_target;
}

}  // namespace zal::game
