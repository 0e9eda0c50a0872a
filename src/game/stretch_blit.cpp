#include <cstdlib>
#include <vector>

#include "game/blit.h"

namespace zal::game {

namespace {

// For each destination position 0..dest-1 of the clipped run starting at
// first, the source position it samples (pixel centres), or -1 outside the
// source surface.
std::vector<int> sample_table(int64_t first, int64_t count, int64_t dest, int64_t src_start, int64_t src_len,
                              bool mirrored, int source_size) {
    std::vector<int> table(static_cast<size_t>(count));
    // offset(i) = ((2 (first + i) + 1) src_len) / (2 dest), stepped as a
    // quotient and remainder: one 128-bit division for the whole run (both
    // lengths may come close to 2^32), exact integer steps after it.
    const __int128 denominator = static_cast<__int128>(2) * dest;
    const __int128 start = static_cast<__int128>(2 * first + 1) * src_len;
    int64_t offset = static_cast<int64_t>(start / denominator);
    __int128 rest = start % denominator;
    const __int128 step = static_cast<__int128>(2) * src_len;
    const int64_t step_whole = static_cast<int64_t>(step / denominator);
    const __int128 step_rest = step % denominator;
    for (int64_t i = 0; i < count; ++i) {
        int64_t p = mirrored ? src_start + src_len - 1 - offset : src_start + offset;
        table[i] = p < 0 || p >= source_size ? -1 : static_cast<int>(p);
        offset += step_whole;
        rest += step_rest;
        if (rest >= denominator) {
            rest -= denominator;
            ++offset;
        }
    }
    return table;
}

}  // namespace

void stretch_blit(DrawContext& dc, Rect to, const Surface& source, Rect from) {
    const bool mirror_x = (to.left > to.right) != (from.left > from.right);
    const bool mirror_y = (to.top > to.bottom) != (from.top > from.bottom);
    to = normalized(to);
    from = normalized(from);
    Rect area = dc.area();
    Rect vis = intersect(to, area);
    if (vis.empty() || from.empty() || to.empty()) return;
    const int64_t dw = static_cast<int64_t>(to.right) - to.left, dh = static_cast<int64_t>(to.bottom) - to.top;
    const int64_t sw = static_cast<int64_t>(from.right) - from.left, sh = static_cast<int64_t>(from.bottom) - from.top;
    std::vector<int> cols = sample_table(vis.left - static_cast<int64_t>(to.left), vis.width(), dw, from.left, sw,
                                         mirror_x, source.width);
    std::vector<int> rows = sample_table(vis.top - static_cast<int64_t>(to.top), vis.height(), dh, from.top, sh,
                                         mirror_y, source.height);
    // Reading from the surface being drawn goes through a copy of it.
    std::vector<uint16_t> copy;
    const Surface* src = &source;
    Surface snapshot;
    if (&source == dc.target) {
        copy.assign(source.pixels, source.pixels + static_cast<size_t>(source.width) * source.height);
        snapshot = source;
        snapshot.pixels = copy.data();
        src = &snapshot;
    }
    const int32_t key = source.key;
    const bool plain = dc.plain();
    for (int y = vis.top; y < vis.bottom; ++y) {
        int sy = rows[y - vis.top];
        if (sy < 0) continue;
        const uint16_t* s = src->row(sy);
        uint16_t* d = dc.target->row(y);
        for (int x = vis.left; x < vis.right; ++x) {
            int sx = cols[x - vis.left];
            if (sx < 0 || static_cast<int32_t>(s[sx]) == key) continue;
            if (plain) d[x] = s[sx];
            else dc.put(d + x, s[sx]);
        }
    }
}

}  // namespace zal::game
