#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "game/blit.h"

namespace zal::game {

namespace {

int64_t floor_div(int64_t a, int64_t b) {   // b > 0
    int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

// The steps k >= 0 for which 0 <= start + k * step < limit, as [first, end);
// the same test a per-pixel bounds check makes, so the run holds exactly the
// pixels that sample inside the source.
void clip_run(int64_t start, int64_t step, int64_t limit, int64_t& first, int64_t& end) {
    if (step == 0) {
        if (start < 0 || start >= limit) end = first;
        return;
    }
    int64_t lo, hi;   // lo <= k < hi
    if (step > 0) {
        lo = start >= 0 ? 0 : floor_div(-start + step - 1, step);
        hi = floor_div(limit - start + step - 1, step);
    } else {
        const int64_t s = -step;
        lo = start < limit ? 0 : floor_div(start - limit, s) + 1;
        hi = start < 0 ? 0 : floor_div(start, s) + 1;
    }
    first = std::max(first, lo);
    end = std::min(end, hi);
}

}  // namespace

void rotated_blit(DrawContext& dc, int cx, int cy, const Surface& source, float angle) {
    if (!std::isfinite(angle)) return;
    Rect area = dc.area();
    if (area.empty()) return;
    const float c = std::cos(angle), s = std::sin(angle);
    // Half extents of the turned rectangle, with a margin for rounding.
    const double ac = std::fabs(static_cast<double>(c)), as = std::fabs(static_cast<double>(s));
    const int64_t reach_x = static_cast<int64_t>(std::ceil((source.width * ac + source.height * as) / 2)) + 2;
    const int64_t reach_y = static_cast<int64_t>(std::ceil((source.width * as + source.height * ac) / 2)) + 2;
    Rect box = intersect(area, {static_cast<int>(std::max<int64_t>(cx - reach_x, INT32_MIN)),
                                static_cast<int>(std::max<int64_t>(cy - reach_y, INT32_MIN)),
                                static_cast<int>(std::min<int64_t>(cx + reach_x, INT32_MAX)),
                                static_cast<int>(std::min<int64_t>(cy + reach_y, INT32_MAX))});
    if (box.empty()) return;
    std::vector<uint16_t> copy;
    const uint16_t* pixels = source.pixels;
    if (&source == dc.target) {
        copy.assign(source.pixels, source.pixels + static_cast<size_t>(source.width) * source.height);
        pixels = copy.data();
    }
    const double half_w = source.width / 2, half_h = source.height / 2;
    const int32_t key = source.key;
    const bool plain = dc.plain();
    const int width = source.width;
    // Source positions in 16.16 fixed point, stepped along each row.
    constexpr double kOne = 65536.0;
    const int64_t du = std::llround(static_cast<double>(c) * kOne), dv = std::llround(static_cast<double>(s) * kOne);
    const int64_t limit_u = static_cast<int64_t>(source.width) << 16, limit_v = static_cast<int64_t>(source.height) << 16;
    // Rows are stepped from the left of the drawing area, so where the box
    // starts does not change which source pixel a target pixel samples.
    const double rx = static_cast<double>(static_cast<int64_t>(area.left) - cx) + 0.5;
    for (int y = box.top; y < box.bottom; ++y) {
        const double ry = static_cast<double>(static_cast<int64_t>(y) - cy) + 0.5;
        const int64_t u0 = static_cast<int64_t>(std::floor((rx * c - ry * s + half_w) * kOne));
        const int64_t v0 = static_cast<int64_t>(std::floor((rx * s + ry * c + half_h) * kOne));
        int64_t first = box.left - area.left, end = box.right - area.left;
        clip_run(u0, du, limit_u, first, end);
        clip_run(v0, dv, limit_v, first, end);
        if (first >= end) continue;
        int64_t u = u0 + first * du, v = v0 + first * dv;
        uint16_t* d = dc.target->row(y) + area.left;
        if (plain) {
            for (int64_t k = first; k < end; ++k, u += du, v += dv) {
                const uint16_t p = pixels[(v >> 16) * width + (u >> 16)];
                if (static_cast<int32_t>(p) != key) d[k] = p;
            }
        } else {
            for (int64_t k = first; k < end; ++k, u += du, v += dv) {
                const uint16_t p = pixels[(v >> 16) * width + (u >> 16)];
                if (static_cast<int32_t>(p) != key) dc.put(d + k, p);
            }
        }
    }
}

}  // namespace zal::game
