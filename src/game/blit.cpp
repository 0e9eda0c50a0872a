/*
 * Implements the unscaled blit. clip_blit computes where the clipped source lands, and blit copies
 * those rows, handing mirrored rectangles to stretch_blit. A plain context with a colour key uses
 * the vectorised keyed copiers, a plain context without one uses memcpy, and any other context
 * uses dc.put per pixel.
 */
#include "game/blit.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/blit_rows.h"

namespace zal::game {

// Example: from (10,10)-(30,30) on a 20x20 source clips to (10,10)-(20,20); placed at x = -5 in an
// area starting at 0, dl is -5 and l is 0, giving n = 5 and source_x = 15.
bool clip_blit(Rect area, int x, int y, const Surface& source, Rect from, BlitSpan& span) {
    Rect src = intersect(from, source.bounds());
    if (src.empty() || area.empty()) return false;
    // Destination of the clipped source, in 64 bits since x + offset may not fit.
    int64_t dl = static_cast<int64_t>(x) + (src.left - static_cast<int64_t>(from.left));
    int64_t dt = static_cast<int64_t>(y) + (src.top - static_cast<int64_t>(from.top));
    int64_t l = std::max<int64_t>(dl, area.left), t = std::max<int64_t>(dt, area.top);
    int64_t r = std::min<int64_t>(dl + src.width(), area.right), b = std::min<int64_t>(dt + src.height(), area.bottom);
    if (l >= r || t >= b) return false;
    span = {static_cast<int>(l), static_cast<int>(t), static_cast<int>(r - l), static_cast<int>(b - t),
            static_cast<int>(src.left + (l - dl)), static_cast<int>(src.top + (t - dt))};
    return true;
}

void blit(DrawContext& dc, int x, int y, const Surface& source, Rect from) {
    // Reversed corners mean mirroring, which only stretch_blit draws; the destination takes the
    // rectangle's absolute size, and nothing is drawn if it would pass INT32_MAX.
    if (from.left > from.right || from.top > from.bottom) {
        int64_t w = std::llabs(static_cast<int64_t>(from.right) - from.left);
        int64_t h = std::llabs(static_cast<int64_t>(from.bottom) - from.top);
        if (x + w > INT32_MAX || y + h > INT32_MAX) return;
        stretch_blit(dc, {x, y, static_cast<int>(x + w), static_cast<int>(y + h)}, source, from);
        return;
    }
    BlitSpan span;
    if (!clip_blit(dc.area(), x, y, source, from, span)) return;
    const int n = span.n, sx = span.source_x, sy0 = span.source_y, l = span.left, t = span.top, b = t + span.rows;
    // Copying within one surface reads the rows from a copy, so overlap cannot smear.
    std::vector<uint16_t> copy;
    const bool same = &source == dc.target;
    if (same) {
        copy.resize(static_cast<size_t>(n) * (b - t));
        for (int64_t row = 0; row < b - t; ++row)
            std::memcpy(&copy[row * n], source.row(static_cast<int>(sy0 + row)) + sx, n * 2);
    }
    // From another surface with a key, a plain context hands every row to the batched copier in
    // one call.
    if (!same && dc.plain() && source.key >= 0) {
        copy_rows_keyed(dc.target->row(static_cast<int>(t)) + l, dc.target->pitch, source.row(sy0) + sx, source.pitch, n,
                        static_cast<int>(b - t), static_cast<uint16_t>(source.key));
        return;
    }
    for (int64_t row = 0; row < b - t; ++row) {
        const uint16_t* s = same ? &copy[row * n] : source.row(static_cast<int>(sy0 + row)) + sx;
        uint16_t* d = dc.target->row(static_cast<int>(t + row)) + l;
        if (dc.plain()) {
            if (source.key < 0) std::memcpy(d, s, n * 2);
            else copy_row_keyed(d, s, n, static_cast<uint16_t>(source.key));
        } else {
            // A negative key matches no 16-bit pixel, so every pixel goes through dc.put.
            for (int i = 0; i < n; ++i)
                if (static_cast<int32_t>(s[i]) != source.key) dc.put(d + i, s[i]);
        }
    }
}

}  // namespace zal::game
