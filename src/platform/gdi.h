// A small GDI on the device screen: device contexts of windows, pens,
// brushes and fonts as handles, rectangles, lines, pixels, text output and
// measurement, and blits between places of the screen. Colours are
// platform colours (red | green << 8 | blue << 16). Every drawing call is
// clipped to the context's area and answers its failure result for a
// handle that names nothing.
#pragma once
#include <cstdint>
#include <string>
#include "platform/font_faces.h"
#include "platform/window_system.h"

namespace zal::gdi {

using Handle = uint32_t;
using ws::Rect;

// Stock objects.
constexpr int WHITE_BRUSH = 0, LTGRAY_BRUSH = 1, GRAY_BRUSH = 2, DKGRAY_BRUSH = 3, BLACK_BRUSH = 4,
              NULL_BRUSH = 5, WHITE_PEN = 6, BLACK_PEN = 7, NULL_PEN = 8, SYSTEM_FONT = 13;
constexpr int TRANSPARENT = 1, OPAQUE = 2;
constexpr uint32_t DT_LEFT = 0x0, DT_CENTER = 0x1, DT_RIGHT = 0x2, DT_VCENTER = 0x4, DT_BOTTOM = 0x8,
                   DT_WORDBREAK = 0x10, DT_SINGLELINE = 0x20, DT_NOPREFIX = 0x800, DT_CALCRECT = 0x400;
constexpr uint32_t SRCCOPY = 0x00CC0020, PATCOPY = 0x00F00021, DSTINVERT = 0x00550009, BLACKNESS = 0x00000042,
                   WHITENESS = 0x00FF0062;
constexpr int PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_NULL = 5;

// System colours of the plain look.
constexpr uint32_t kColorWindow = 0xFFFFFF, kColorText = 0x000000, kColorButtonFace = 0xC0C0C0,
                   kColorShadow = 0x808080, kColorHighlight = 0x800000, kColorHighlightText = 0xFFFFFF,
                   kColorGrayText = 0x808080, kColorDesktop = 0x808000;

struct LogicalFont {
    int height = -12;          // negative: character height in pixels
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strike_out = false;
    int quality = 0;           // 3: not antialiased, each pixel drawn fully or not at all
    std::string face = "MS Sans Serif";
};

struct TextSize {
    int cx = 0, cy = 0;
};

// Device contexts.
Handle get_dc(ws::Handle window);             // the client area; 0 for the whole screen
bool release_dc(ws::Handle window, Handle dc);
// A context drawing into a block of RGB565 pixels, rows of width pixels,
// instead of the screen; 0 for a null block or a size below 1.
Handle create_pixels_dc(uint16_t* pixels, int width, int height);
bool is_pixels_dc(Handle dc);
// Releases every context drawing into the block; call it before the block goes.
void forget_pixels(const uint16_t* pixels);
// The whole window with its caption and border.
Handle get_window_dc(ws::Handle window);
struct PaintInfo {
    Rect paint;                                // client coordinates
    bool erase = false;
};
// Erases when the window asked for it (WM_ERASEBKGND with the context),
// clips to the invalid area and validates the window.
Handle begin_paint(ws::Handle window, PaintInfo& info);
bool end_paint(ws::Handle window, Handle dc);

// Objects.
Handle create_pen(int style, int width, uint32_t color);
Handle create_solid_brush(uint32_t color);
Handle create_font(const LogicalFont& font);
Handle get_stock_object(int index);
bool delete_object(Handle object);
Handle select_object(Handle dc, Handle object);   // previous object of that kind, 0 on failure
bool is_font(Handle object);
const LogicalFont* font_of(Handle font);
// The face a font handle draws with (the default font for 0 or a bad handle).
SizedFace* face_of(Handle font);

uint32_t set_text_color(Handle dc, uint32_t color);
uint32_t set_bk_color(Handle dc, uint32_t color);
int set_bk_mode(Handle dc, int mode);

// Drawing, in the context's coordinates.
bool fill_rect(Handle dc, const Rect& rect, Handle brush);
bool fill_solid(Handle dc, const Rect& rect, uint32_t color);
bool frame_rect(Handle dc, const Rect& rect, uint32_t color);
bool rectangle(Handle dc, int left, int top, int right, int bottom);
bool move_to(Handle dc, int x, int y);
bool line_to(Handle dc, int x, int y);
uint32_t set_pixel(Handle dc, int x, int y, uint32_t color);
uint32_t get_pixel(Handle dc, int x, int y);      // 0xFFFFFFFF outside
bool text_out(Handle dc, int x, int y, std::u16string_view text);
// Returns the text's height; DT_CALCRECT only measures into rect.
int draw_text(Handle dc, std::u16string_view text, Rect& rect, uint32_t format);
TextSize text_extent(Handle dc, std::u16string_view text);
bool bit_blt(Handle dst, int x, int y, int width, int height, Handle src, int sx, int sy, uint32_t rop);

// Forgets every context and object (tests).
void reset_gdi();

}  // namespace zal::gdi
