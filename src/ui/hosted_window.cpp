/*
 * Implements the C entry points of hosted_window.h as thin wrappers over the window system and
 * drawing layer, turning boolean results into 1 or 0. A server library registers a class once,
 * creates children of an existing window, and paints between zalwin_begin_paint and
 * zalwin_end_paint. While painting it uses the fill, frame and text calls on the device context
 * begin_paint returns. Windows and contexts travel as plain numbers, so a stale one reaches the
 * window system unchanged.
 */
#include "ui/hosted_window.h"

#include <string_view>

#include "platform/gdi.h"
#include "platform/window_system.h"

using namespace zal;

extern "C" {

// A null name or procedure fails. An existing class counts as success only when its procedure is
// the same one.
int zalwin_register_class(const char* name, zalwin_proc proc) {
    if (!name || !proc) return 0;
    if (const ws::WindowClass* c = ws::find_class(name)) return c->proc == proc ? 1 : 0;
    ws::WindowClass c;
    c.name = name;
    c.proc = proc;
    c.no_background = true;   // the control paints every pixel itself
    return ws::register_class(c) ? 1 : 0;
}

uint32_t zalwin_create_child(const char* class_name, uint32_t parent, int x, int y, int width, int height) {
    if (!class_name || !ws::is_window(parent)) return 0;
    return ws::create_window(0, class_name, u"", ws::WS_CHILD | ws::WS_VISIBLE, x, y, width, height, parent, 0);
}

int zalwin_destroy(uint32_t window) { return ws::destroy_window(window) ? 1 : 0; }
int zalwin_is_window(uint32_t window) { return ws::is_window(window) ? 1 : 0; }

int zalwin_move(uint32_t window, int x, int y, int width, int height) {
    return ws::move_window(window, x, y, width, height, true) ? 1 : 0;
}

int zalwin_show(uint32_t window, int show) {
    if (!ws::is_window(window)) return 0;
    ws::show_window(window, show ? ws::SW_SHOW : ws::SW_HIDE);
    return 1;
}

int zalwin_client_size(uint32_t window, int* width, int* height) {
    if (!ws::is_window(window)) return 0;
    ws::Rect r = ws::client_rect(window);
    if (width) *width = r.width();
    if (height) *height = r.height();
    return 1;
}

int zalwin_set_focus(uint32_t window) {
    if (!ws::is_window(window)) return 0;
    ws::set_focus(window);
    return 1;
}

int zalwin_invalidate(uint32_t window) { return ws::invalidate_rect(window, nullptr, false) ? 1 : 0; }

intptr_t zalwin_default_proc(uint32_t window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    return ws::def_window_proc(window, message, wparam, lparam);
}

// The paint information stays local; zalwin_end_paint needs only the window and context.
uint32_t zalwin_begin_paint(uint32_t window) {
    gdi::PaintInfo info;
    return gdi::begin_paint(window, info);
}

void zalwin_end_paint(uint32_t window, uint32_t dc) { gdi::end_paint(window, dc); }

int zalwin_fill(uint32_t dc, int left, int top, int right, int bottom, uint32_t color) {
    return gdi::fill_solid(dc, ws::Rect{left, top, right, bottom}, color) ? 1 : 0;
}

int zalwin_frame(uint32_t dc, int left, int top, int right, int bottom, uint32_t color) {
    return gdi::frame_rect(dc, ws::Rect{left, top, right, bottom}, color) ? 1 : 0;
}

// The context's text colour and background mode are restored after drawing. Answers 1 when
// draw_text reports a positive height.
int zalwin_text(uint32_t dc, int left, int top, int right, int bottom, const char16_t* text, uint32_t length,
                uint32_t color) {
    if (!text) return 0;
    ws::Rect r{left, top, right, bottom};
    uint32_t old_color = gdi::set_text_color(dc, color);
    int old_mode = gdi::set_bk_mode(dc, gdi::TRANSPARENT);
    int h = gdi::draw_text(dc, std::u16string_view(text, length), r,
                           gdi::DT_CENTER | gdi::DT_VCENTER | gdi::DT_SINGLELINE | gdi::DT_NOPREFIX);
    gdi::set_bk_mode(dc, old_mode);
    gdi::set_text_color(dc, old_color);
    return h > 0 ? 1 : 0;
}
}
