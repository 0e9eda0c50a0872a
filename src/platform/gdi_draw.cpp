// Rectangles, lines, pixels and blits.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/gdi_impl.h"

namespace zal::gdi {

void note_screen_changed() { ++device_screen().change_count; }

// Clamped to the screen first, so each row offset y * width + left lies inside the buffer.
void fill_screen_rect(const Rect& screen_rect, uint16_t value) {
    Screen& s = device_screen();
    Rect r = ws::intersect(screen_rect, Rect{0, 0, s.width, s.height});
    for (int y = r.top; y < r.bottom; ++y)
        std::fill_n(&s.pixels[static_cast<size_t>(y) * s.width + r.left], r.width(), value);
    note_screen_changed();
}

// Pixel-block contexts have origin 0, 0, so the same rectangle is in block coordinates there and
// is clamped to the block; that path does not bump change_count.
void fill_dc_rect(const Object& dc, const Rect& rect, uint16_t value) {
    if (!dc.canvas) return fill_screen_rect(rect, value);
    Rect r = ws::intersect(rect, Rect{0, 0, dc.canvas_width, dc.canvas_height});
    Canvas c = canvas_of(dc);
    for (int y = r.top; y < r.bottom; ++y) std::fill_n(&c.at(r.left, y), r.width(), value);
}

namespace {

// Context to screen coordinates; a client area at 10, 20 maps 0, 0, 5, 5 to 10, 20, 15, 25.
Rect to_screen(const Object& dc, const Rect& r) {
    return Rect{r.left + dc.origin_x, r.top + dc.origin_y, r.right + dc.origin_x, r.bottom + dc.origin_y};
}

// step counts pixels along the line: PS_DASH draws steps 0-5, skips 6-11 and so on; PS_DOT draws
// every other step. A wider pen paints a square around the point: width 3 covers -1..1, width 2
// covers -1..0.
void pen_dot(const Object& dc, const Object& pen, int x, int y, int step) {
    if (pen.pen_style == PS_NULL) return;
    if (pen.pen_style == PS_DASH && (step / 6) % 2 == 1) return;
    if (pen.pen_style == PS_DOT && step % 2 == 1) return;
    uint16_t value = rgb565_from_color(pen.color);
    int half = pen.pen_width / 2;
    for (int dy = -half; dy < pen.pen_width - half; ++dy)
        for (int dx = -half; dx < pen.pen_width - half; ++dx) put_pixel(dc, x + dx, y + dy, value);
}

}  // namespace

bool fill_rect(Handle dc, const Rect& rect, Handle brush) {
    Object* d = find_dc(dc);
    Object* b = find_object(brush, Kind::Brush);
    if (!d || !b) return false;
    // A null brush draws nothing but still answers true.
    if (b->null_brush) return true;
    fill_dc_rect(*d, ws::intersect(to_screen(*d, rect), d->clip), rgb565_from_color(b->color));
    return true;
}

bool fill_solid(Handle dc, const Rect& rect, uint32_t color) {
    Object* d = find_dc(dc);
    if (!d) return false;
    fill_dc_rect(*d, ws::intersect(to_screen(*d, rect), d->clip), rgb565_from_color(color));
    return true;
}

bool frame_rect(Handle dc, const Rect& rect, uint32_t color) {
    Object* d = find_dc(dc);
    // Edges are one pixel wide and sit inside the rectangle, at right - 1 and bottom - 1; each
    // pixel is clipped on its own.
    if (!d || rect.empty()) return false;
    uint16_t value = rgb565_from_color(color);
    Rect r = to_screen(*d, rect);
    for (int x = r.left; x < r.right; ++x) put_pixel(*d, x, r.top, value), put_pixel(*d, x, r.bottom - 1, value);
    for (int y = r.top; y < r.bottom; ++y) put_pixel(*d, r.left, y, value), put_pixel(*d, r.right - 1, y, value);
    note_screen_changed();
    return true;
}

bool rectangle(Handle dc, int left, int top, int right, int bottom) {
    Object* d = find_dc(dc);
    if (!d) return false;
    // The fill is inset by one pixel on every side, leaving the border to the outline drawn next.
    if (Object* b = find_object(d->brush, Kind::Brush); b && !b->null_brush)
        fill_dc_rect(*d, ws::intersect(to_screen(*d, Rect{left + 1, top + 1, right - 1, bottom - 1}), d->clip),
                         rgb565_from_color(b->color));
    // The current position is saved and restored, so rectangle leaves it where it was.
    Handle saved_x = d->pos_x, saved_y = d->pos_y;
    move_to(dc, left, top);
    // line_to leaves out its end point, so the last segment back to left, top closes the outline
    // without drawing any corner twice.
    line_to(dc, right - 1, top);
    line_to(dc, right - 1, bottom - 1);
    line_to(dc, left, bottom - 1);
    line_to(dc, left, top);
    d = find_dc(dc);
    d->pos_x = static_cast<int>(saved_x), d->pos_y = static_cast<int>(saved_y);
    return true;
}

bool move_to(Handle dc, int x, int y) {
    Object* d = find_dc(dc);
    if (!d) return false;
    d->pos_x = x;
    d->pos_y = y;
    return true;
}

// Bresenham from the current position; the end point is not drawn.
bool line_to(Handle dc, int x, int y) {
    Object* d = find_dc(dc);
    if (!d) return false;
    Object* pen = find_object(d->pen, Kind::Pen);
    int x0 = d->pos_x, y0 = d->pos_y;
    d->pos_x = x;
    d->pos_y = y;
    // Without a pen the position still moves but nothing is drawn.
    if (!pen) return true;
    // dy is kept negative so one error term serves both axes; from 0, 0 to 3, 1 the loop plots 0,
    // 0, then 1, 0, then 2, 1, and stops at 3, 1.
    int dx = std::abs(x - x0), sx = x0 < x ? 1 : -1;
    int dy = -std::abs(y - y0), sy = y0 < y ? 1 : -1;
    int err = dx + dy, step = 0;
    while (x0 != x || y0 != y) {
        // The origin is added per dot so clipping in put_pixel works in screen coordinates.
        pen_dot(*d, *pen, x0 + d->origin_x, y0 + d->origin_y, step++);
        int e2 = 2 * err;
        if (e2 >= dy) err += dy, x0 += sx;
        if (e2 <= dx) err += dx, y0 += sy;
    }
    note_screen_changed();
    return true;
}

uint32_t set_pixel(Handle dc, int x, int y, uint32_t color) {
    Object* d = find_dc(dc);
    if (!d) return 0xFFFFFFFF;
    put_pixel(*d, x + d->origin_x, y + d->origin_y, rgb565_from_color(color));
    note_screen_changed();
    // Answers the colour asked for, not the RGB565 value stored, and does so even when the point
    // was clipped away.
    return color & 0xFFFFFF;
}

uint32_t get_pixel(Handle dc, int x, int y) {
    Object* d = find_dc(dc);
    // A point outside the clip reads as 0xFFFFFFFF.
    if (!d || !d->clip.contains(x + d->origin_x, y + d->origin_y)) return 0xFFFFFFFF;
    uint8_t r, g, b;
    // The round trip through RGB565 drops low bits, so a colour read back may differ from the one
    // set.
    rgb888_from_565(canvas_of(*d).at(x + d->origin_x, y + d->origin_y), r, g, b);
    return r | (g << 8) | (b << 16);
}

bool bit_blt(Handle dst, int x, int y, int width, int height, Handle src, int sx, int sy, uint32_t rop) {
    Object* d = find_dc(dst);
    if (!d || width <= 0 || height <= 0) return false;
    Canvas s = canvas_of(*d);
    Rect target = ws::intersect(to_screen(*d, Rect{x, y, x + width, y + height}), d->clip);
    // Operations that need no source are handled before src is looked up, so src may name nothing
    // for them.
    if (rop == BLACKNESS || rop == WHITENESS) {
        fill_dc_rect(*d, target, rop == BLACKNESS ? 0 : 0xFFFF);
        return true;
    }
    if (rop == PATCOPY) {
        Object* b = find_object(d->brush, Kind::Brush);
        if (b && !b->null_brush) fill_dc_rect(*d, target, rgb565_from_color(b->color));
        return true;
    }
    if (rop == DSTINVERT) {
        for (int ty = target.top; ty < target.bottom; ++ty)
            for (int tx = target.left; tx < target.right; ++tx) s.at(tx, ty) ^= 0xFFFF;
        note_screen_changed();
        return true;
    }
    Object* from = find_dc(src);
    if (!from || rop != SRCCOPY) return false;
    Canvas f = canvas_of(*from);
    // Copied through a buffer, so that overlapping areas come out right.
    int ox = from->origin_x + sx - (d->origin_x + x), oy = from->origin_y + sy - (d->origin_y + y);
    // max keeps a negative width or height from turning into a huge size; an empty target gives an
    // empty buffer and no copying.
    std::vector<uint16_t> copy(static_cast<size_t>(std::max(target.width(), 0)) * std::max(target.height(), 0));
    for (int ty = target.top; ty < target.bottom; ++ty)
        for (int tx = target.left; tx < target.right; ++tx) {
            int fx = tx + ox, fy = ty + oy;
            uint16_t v = (fx >= 0 && fy >= 0 && fx < f.width && fy < f.height) ? f.at(fx, fy) : 0;
            copy[static_cast<size_t>(ty - target.top) * target.width() + (tx - target.left)] = v;
        }
    for (int ty = target.top; ty < target.bottom; ++ty)
        std::copy_n(&copy[static_cast<size_t>(ty - target.top) * target.width()], target.width(),
                    &s.at(target.left, ty));
    note_screen_changed();
    return true;
}

}  // namespace zal::gdi
