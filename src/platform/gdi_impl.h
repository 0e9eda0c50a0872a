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
};

Object* find_object(Handle handle, Kind kind);
Object* find_dc(Handle dc);
// Writes one pixel in screen coordinates when it lies in the clip.
inline void put_pixel(const Object& dc, int x, int y, uint16_t value) {
    if (!dc.clip.contains(x, y)) return;
    Screen& s = device_screen();
    s.pixels[static_cast<size_t>(y) * s.width + x] = value;
}
void fill_screen_rect(const Rect& screen_rect, uint16_t value);
void note_screen_changed();

}  // namespace zal::gdi
