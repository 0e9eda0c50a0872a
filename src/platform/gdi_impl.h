// State shared by the GDI's implementation files.
#pragma once
#include <unordered_map>
#include "platform/gdi.h"
#include "platform/screen.h"

namespace zal::gdi {

enum class Kind { Pen, Brush, Font, DeviceContext };

struct Object {
    Kind kind = Kind::Pen;
    bool stock = false;
    int pen_style = PS_SOLID;
    int pen_width = 1;
    uint32_t color = 0;
    bool null_brush = false;
    LogicalFont font;
    // Device contexts.
    ws::Handle window = 0;
    int origin_x = 0, origin_y = 0;   // screen position of the context's 0, 0
    Rect clip;                        // screen coordinates
    uint32_t text_color = 0, bk_color = 0xFFFFFF;
    int bk_mode = OPAQUE;
    Handle pen = 0, brush = 0, font_handle = 0;
    int pos_x = 0, pos_y = 0;
    // A context on a pixel block instead of the screen (create_pixels_dc).
    uint16_t* canvas = nullptr;
    int canvas_width = 0, canvas_height = 0;
};

// The pixels a context draws into: its own block, else the device screen.
struct Canvas {
    uint16_t* pixels;
    int width, height;
    uint16_t& at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
inline Canvas canvas_of(const Object& dc) {
    if (dc.canvas) return Canvas{dc.canvas, dc.canvas_width, dc.canvas_height};
    Screen& s = device_screen();
    return Canvas{s.pixels.data(), s.width, s.height};
}

Object* find_object(Handle handle, Kind kind);
Object* find_dc(Handle dc);
// Writes one pixel in screen coordinates when it lies in the clip.
inline void put_pixel(const Object& dc, int x, int y, uint16_t value) {
    if (!dc.clip.contains(x, y)) return;
    canvas_of(dc).at(x, y) = value;
}
void fill_screen_rect(const Rect& screen_rect, uint16_t value);
// Fills a rectangle of the context's pixels (screen coordinates for screen contexts).
void fill_dc_rect(const Object& dc, const Rect& rect, uint16_t value);
void note_screen_changed();

}  // namespace zal::gdi
