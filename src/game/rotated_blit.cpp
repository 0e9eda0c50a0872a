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
    const float half_w = static_cast<float>(source.width / 2), half_h = static_cast<float>(source.height / 2);
    const int32_t key = source.key;
    for (int y = box.top; y < box.bottom; ++y) {
        const float ry = static_cast<float>(static_cast<int64_t>(y) - cy) + 0.5f;
        uint16_t* d = dc.target->row(y);
        for (int x = box.left; x < box.right; ++x) {
            const float rx = static_cast<float>(static_cast<int64_t>(x) - cx) + 0.5f;
            const float fx = std::floor(rx * c - ry * s + half_w), fy = std::floor(rx * s + ry * c + half_h);
            if (!(fx >= 0 && fy >= 0 && fx < source.width && fy < source.height)) continue;
            const uint16_t p = pixels[static_cast<int>(fy) * source.width + static_cast<int>(fx)];
            if (static_cast<int32_t>(p) == key) continue;
            dc.put(d + x, p);
        }
    }
}

}  // namespace zal::game
