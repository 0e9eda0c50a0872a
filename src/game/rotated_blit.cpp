#include <climits>
#include <cmath>
#include <vector>

#include "game/blit.h"

namespace zal::game {

void rotated_blit(DrawContext& dc, int cx, int cy, const Surface& source, float angle) {
    if (!std::isfinite(angle)) return;
    Rect area = dc.area();
    if (area.empty()) return;
    const float c = std::cos(angle), s = std::sin(angle);
    const int64_t reach = static_cast<int64_t>(std::ceil(std::hypot(source.width, source.height) / 2)) + 2;
    Rect box = intersect(area, {static_cast<int>(std::max<int64_t>(cx - reach, INT32_MIN)),
                                static_cast<int>(std::max<int64_t>(cy - reach, INT32_MIN)),
                                static_cast<int>(std::min<int64_t>(cx + reach, INT32_MAX)),
                                static_cast<int>(std::min<int64_t>(cy + reach, INT32_MAX))});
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
    // Source positions in 16.16 fixed point, stepped along each row.
    constexpr double kOne = 65536.0;
    const int64_t du = std::llround(static_cast<double>(c) * kOne), dv = std::llround(static_cast<double>(s) * kOne);
    const int64_t limit_u = static_cast<int64_t>(source.width) << 16, limit_v = static_cast<int64_t>(source.height) << 16;
    for (int y = box.top; y < box.bottom; ++y) {
        const double ry = static_cast<double>(static_cast<int64_t>(y) - cy) + 0.5;
        const double rx = static_cast<double>(static_cast<int64_t>(box.left) - cx) + 0.5;
        int64_t u = static_cast<int64_t>(std::floor((rx * c - ry * s + half_w) * kOne));
        int64_t v = static_cast<int64_t>(std::floor((rx * s + ry * c + half_h) * kOne));
        uint16_t* d = dc.target->row(y);
        for (int x = box.left; x < box.right; ++x, u += du, v += dv) {
            if (static_cast<uint64_t>(u) >= static_cast<uint64_t>(limit_u) ||
                static_cast<uint64_t>(v) >= static_cast<uint64_t>(limit_v))
                continue;
            const uint16_t p = pixels[(v >> 16) * source.width + (u >> 16)];
            if (static_cast<int32_t>(p) == key) continue;
            if (plain) d[x] = p;
            else dc.put(d + x, p);
        }
    }
}

}  // namespace zal::game
