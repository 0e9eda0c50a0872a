/*
 * Holds the pieces the standard controls share: registering their six class procedures under the
 * standard class names, and passing a control's notification to its parent as WM_COMMAND. It also
 * sets up a paint pass whose background comes from the parent's answer to a colour message. At
 * WM_PAINT, a control procedure calls begin_control_paint, draws on the returned context, then
 * calls end_control_paint; draw_focus_rect draws the dotted outline of focus.
 */
#include "ui/control_common.h"

namespace zal::controls {

using namespace ws;

void register_control_classes() {
    // Checked by name: resetting the window system forgets classes.
    if (find_class("STATIC")) return;
    struct {
        const char* name;
        WindowProc proc;
    } const kClasses[] = {
        {"BUTTON", button_proc}, {"STATIC", static_proc}, {"EDIT", edit_proc},
        {"LISTBOX", listbox_proc}, {"COMBOBOX", combobox_proc}, {"SCROLLBAR", scrollbar_proc},
    };
    for (const auto& c : kClasses) {
        WindowClass cls;
        cls.name = c.name;
        cls.proc = c.proc;
        cls.no_background = true;   // each paints its own background
        register_class(cls);
    }
}

void notify_parent(Handle control, uint32_t code) {
    Window* w = find_window(control);
    if (!w || !w->parent) return;
    // The id goes in the low word of wparam and the code in the high word; lparam carries the
    // control's handle.
    send_message(w->parent, WM_COMMAND, make_long(w->id, code), static_cast<intptr_t>(control));
}

ControlPaint begin_control_paint(Handle control, uint32_t color_message, uint32_t default_background) {
    ControlPaint p;
    p.dc = gdi::begin_paint(control, p.info);
    p.rect = client_rect(control);
    p.background = default_background;
    Window* w = find_window(control);
    if (w) gdi::select_object(p.dc, w->font);
    gdi::set_text_color(p.dc, is_enabled(control) ? gdi::kColorText : gdi::kColorGrayText);
    gdi::set_bk_color(p.dc, default_background);
    gdi::Handle brush = 0;
    if (w && w->parent)
        brush = static_cast<gdi::Handle>(send_message(w->parent, color_message, p.dc, static_cast<intptr_t>(control)));
    if (brush) gdi::fill_rect(p.dc, p.rect, brush);
    else gdi::fill_solid(p.dc, p.rect, default_background);
    // The background actually painted is read back from pixel (0, 0) so later fills match it;
    // 0xFFFFFFFF falls back to the default.
    if (brush) p.background = gdi::get_pixel(p.dc, 0, 0) == 0xFFFFFFFF ? default_background : gdi::get_pixel(p.dc, 0, 0);
    // Transparent mode keeps text from painting boxes over the background just filled.
    gdi::set_bk_mode(p.dc, gdi::TRANSPARENT);
    return p;
}

void end_control_paint(Handle control, ControlPaint& p) { gdi::end_paint(control, p.dc); }

void draw_focus_rect(gdi::Handle dc, const Rect& r) {
    // Every second pixel along each edge, which gives the dotted look.
    for (int x = r.left; x < r.right; x += 2) {
        gdi::set_pixel(dc, x, r.top, 0);
        gdi::set_pixel(dc, x, r.bottom - 1, 0);
    }
    for (int y = r.top; y < r.bottom; y += 2) {
        gdi::set_pixel(dc, r.left, y, 0);
        gdi::set_pixel(dc, r.right - 1, y, 0);
    }
}

}  // namespace zal::controls
