/*
 * Rasterises points, lines, circles, rectangles and flood fills into the target, clipping against
 * dc.area(). Most writes go through dc.put, while clear and flood_fill write the surface directly.
 * Coordinates are widened to 64 bits before offsets are added, so values far off the area do not
 * wrap. Lines and circles larger than kWalkLimit are clipped first or drawn row by row.
 */
#include "game/primitives.h"

#include <cmath>
#include <cstdlib>

namespace zal::game {

namespace {

// Past this size a line is clipped to the area before it is walked, and a
// circle is drawn row by row inside the area, so huge values cost no time.
constexpr int64_t kWalkLimit = 1 << 16;

// This is the single clip test before each write; int64 arguments let the sums from circle, such
// as cx + px[i], pass without wrapping.
void put_if_inside(DrawContext& dc, const Rect& area, int64_t x, int64_t y, uint16_t colour) {
    if (x < area.left || x >= area.right || y < area.top || y >= area.bottom) return;
    dc.put(dc.target->row(static_cast<int>(y)) + x, colour);
}

void span(DrawContext& dc, const Rect& area, int64_t x1, int64_t x2, int64_t y, uint16_t colour) {
    if (y < area.top || y >= area.bottom) return;
    // The span is half-open, [x1, x2), clamped to the area; an empty result runs the loop zero
    // times.
    int64_t l = std::max<int64_t>(x1, area.left), r = std::min<int64_t>(x2, area.right);
    uint16_t* row = dc.target->row(static_cast<int>(y));
    for (int64_t x = l; x < r; ++x) dc.put(row + x, colour);
}

void walk_line(DrawContext& dc, const Rect& area, int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint16_t colour) {
    // Bresenham line with err = dx + dy and dy negative; both ends are drawn. For example, (0,0)
    // to (3,1) gives dx 3, dy -1, err 2 and visits (0,0), (1,0), (2,1), (3,1).
    int64_t dx = std::llabs(x2 - x1), dy = -std::llabs(y2 - y1);
    int64_t sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1, err = dx + dy;
    for (;;) {
        put_if_inside(dc, area, x1, y1, colour);
        if (x1 == x2 && y1 == y2) break;
        int64_t e2 = 2 * err;
        if (e2 >= dy) { err += dy; x1 += sx; }
        if (e2 <= dx) { err += dx; y1 += sy; }
    }
}

// Liang-Barsky against the area grown by one pixel; false when nothing is left.
bool clip_line(const Rect& area, double& x1, double& y1, double& x2, double& y2) {
    double t0 = 0, t1 = 1, dx = x2 - x1, dy = y2 - y1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - (area.left - 1), (area.right) - x1, y1 - (area.top - 1), (area.bottom) - y1};
    for (int i = 0; i < 4; ++i) {
        // A line parallel to an edge is rejected only when it lies outside that edge.
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        double t = q[i] / p[i];
        if (p[i] < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
    double nx1 = x1 + t0 * dx, ny1 = y1 + t0 * dy;
    x2 = x1 + t1 * dx;
    y2 = y1 + t1 * dy;
    x1 = nx1;
    y1 = ny1;
    return true;
}

}  // namespace

void clear(DrawContext& dc, uint16_t colour) {
    if (dc.target == nullptr) return;
    for (int y = 0; y < dc.target->height; ++y) {
        uint16_t* row = dc.target->row(y);
        for (int x = 0; x < dc.target->width; ++x) row[x] = colour;
    }
}

void set_pixel(DrawContext& dc, int x, int y, uint16_t colour) {
    Rect area = dc.area();
    put_if_inside(dc, area, x, y, colour);
}

int32_t get_pixel(const DrawContext& dc, int x, int y) {
    if (dc.target == nullptr || !dc.target->bounds().contains(x, y)) return -1;
    return dc.target->row(y)[x];
}

void line(DrawContext& dc, int x1, int y1, int x2, int y2, uint16_t colour) {
    Rect area = dc.area();
    if (area.empty()) return;
    int64_t span_x = std::llabs(static_cast<int64_t>(x2) - x1), span_y = std::llabs(static_cast<int64_t>(y2) - y1);
    // Short lines are walked as given and clipped pixel by pixel; longer ones are clipped in
    // floating point first, which bounds the walk to about the area's size.
    if (span_x <= kWalkLimit && span_y <= kWalkLimit) {
        walk_line(dc, area, x1, y1, x2, y2, colour);
        return;
    }
    double fx1 = x1, fy1 = y1, fx2 = x2, fy2 = y2;
    if (!clip_line(area, fx1, fy1, fx2, fy2)) return;
    walk_line(dc, area, std::llround(fx1), std::llround(fy1), std::llround(fx2), std::llround(fy2), colour);
}

void circle(DrawContext& dc, int cx, int cy, int radius, uint16_t colour) {
    Rect area = dc.area();
    if (area.empty() || radius < 0) return;
    int64_t r = radius;
    if (cx + r < area.left || cx - r >= area.right || cy + r < area.top || cy - r >= area.bottom) return;
    if (r <= kWalkLimit) {
        // Midpoint circle over one octant, mirrored eight ways; points where y is 0 or equals x
        // are plotted twice.
        int64_t x = r, y = 0, err = 1 - r;
        while (x >= y) {
            const int64_t px[8] = {x, y, -y, -x, -x, -y, y, x};
            const int64_t py[8] = {y, x, x, y, -y, -x, -x, -y};
            for (int i = 0; i < 8; ++i) put_if_inside(dc, area, cx + px[i], cy + py[i], colour);
            ++y;
            if (err < 0) {
                err += 2 * y + 1;
            } else {
                --x;
                err += 2 * (y - x) + 1;
            }
        }
        return;
    }
    // Huge radius: the outline nearest each row and each column inside the area.
    double rr = static_cast<double>(r) * r;
    // Each area row and each area column gets its two nearest outline points, so both steep and
    // flat parts of the arc stay connected.
    for (int y = area.top; y < area.bottom; ++y) {
        double dy = y - static_cast<double>(cy);
        if (dy * dy > rr) continue;
        int64_t dx = std::llround(std::sqrt(rr - dy * dy));
        put_if_inside(dc, area, cx - dx, y, colour);
        put_if_inside(dc, area, cx + dx, y, colour);
    }
    for (int x = area.left; x < area.right; ++x) {
        double dx = x - static_cast<double>(cx);
        if (dx * dx > rr) continue;
        int64_t dy = std::llround(std::sqrt(rr - dx * dx));
        put_if_inside(dc, area, x, cy - dy, colour);
        put_if_inside(dc, area, x, cy + dy, colour);
    }
}

void fill_rect(DrawContext& dc, int x1, int y1, int x2, int y2, uint16_t colour) {
    // Corners may come in any order; for example, (5,4)-(2,2) fills x 2..4 and y 2..3.
    Rect r = intersect(normalized({x1, y1, x2, y2}), dc.area());
    for (int y = r.top; y < r.bottom; ++y) span(dc, r, r.left, r.right, y, colour);
}

void draw_rect(DrawContext& dc, int x1, int y1, int x2, int y2, uint16_t colour) {
    Rect box = normalized({x1, y1, x2, y2});
    if (box.empty()) return;
    Rect area = dc.area();
    // The outline of the same half-open box has its last column at right-1 and its last row at
    // bottom-1; a box one row high draws that row once.
    int64_t right = static_cast<int64_t>(box.right) - 1, bottom = static_cast<int64_t>(box.bottom) - 1;
    span(dc, area, box.left, box.right, box.top, colour);
    if (bottom != box.top) span(dc, area, box.left, box.right, bottom, colour);
    // Side pixels cover only the rows strictly between top and bottom, clamped to the area, so a
    // huge box costs only its visible rows.
    for (int64_t y = std::max<int64_t>(box.top + 1LL, area.top); y < std::min<int64_t>(bottom, area.bottom); ++y) {
        put_if_inside(dc, area, box.left, y, colour);
        if (right != box.left) put_if_inside(dc, area, right, y, colour);
    }
}

void flood_fill(DrawContext& dc, int x, int y, uint16_t colour) {
    Rect area = dc.area();
    if (!area.contains(x, y)) return;
    Surface& s = *dc.target;
    const uint16_t old = s.row(y)[x];
    if (old == colour) return;
    struct Segment { int16_t y, xl, xr, dy; };
    constexpr int kStack = 10000;
    static Segment stack[kStack];
    int sp = 0;
    auto push = [&](int sy, int xl, int xr, int dy) {
        // A push is dropped when the stack is full or when the row it will fill, sy + dy, lies
        // outside the area.
        if (sp < kStack && sy + dy >= area.top && sy + dy < area.bottom)
            stack[sp++] = {static_cast<int16_t>(sy), static_cast<int16_t>(xl), static_cast<int16_t>(xr), static_cast<int16_t>(dy)};
    };
    auto at = [&](int px, int py) -> uint16_t& { return s.row(py)[px]; };
    // Seeds row y+1 (going down) and row y (going up); the second seed is popped first, so the
    // seed row is filled first.
    push(y, x, x, 1);
    push(y + 1, x, x, -1);
    while (sp > 0) {
        Segment seg = stack[--sp];
        int dy = seg.dy, sy = seg.y + dy, x1 = seg.xl, x2 = seg.xr, l;
        int px = x1;
        // Fills leftwards from the segment's left end; when that pixel is not the old colour,
        // control jumps to the scan for the next run.
        for (; px >= area.left && at(px, sy) == old; --px) at(px, sy) = colour;
        if (px >= x1) goto skip;
        l = px + 1;
        // A run reaching left of the parent segment can leak back around it, so that part is
        // queued in the opposite direction.
        if (l < x1) push(sy, l, x1 - 1, -dy);
        px = x1 + 1;
        do {
            for (; px < area.right && at(px, sy) == old; ++px) at(px, sy) = colour;
            push(sy, l, px - 1, dy);
            if (px > x2 + 1) push(sy, x2 + 1, px - 1, -dy);
        skip:
            // Skips pixels that are not the old colour up to x2 to find the next run start; the
            // outer loop ends once px passes x2.
            for (++px; px <= x2 && at(px, sy) != old; ++px) {}
            l = px;
        } while (px <= x2);
    }
}

}  // namespace zal::game
