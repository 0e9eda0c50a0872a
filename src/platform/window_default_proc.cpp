// What a window does with a message its procedure leaves to the system.
#include "platform/gdi.h"
#include "platform/gdi_impl.h"
#include "platform/window_system_impl.h"

namespace zal::ws {

void paint_desktop(const Rect& screen_rect) { gdi::fill_screen_rect(screen_rect, rgb565_from_color(gdi::kColorDesktop)); }

intptr_t def_window_proc(Handle window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    Window* w = find_window(window);
    if (!w) return 0;
    switch (message) {
        case WM_SETTEXT: {
            // Inside the runtime the text travels as a std::u16string.
            const auto* text = reinterpret_cast<const std::u16string*>(lparam);
            w->text = text ? *text : std::u16string();
            invalidate_rect(window, nullptr, true);
            return 1;
        }
        case WM_GETTEXT: {
            auto* out = reinterpret_cast<std::u16string*>(lparam);
            if (out) *out = w->text;
            return static_cast<intptr_t>(w->text.size());
        }
        case WM_GETTEXTLENGTH: return static_cast<intptr_t>(w->text.size());
        case WM_CLOSE: destroy_window(window); return 0;
        case WM_ERASEBKGND: {
            if (w->no_background) return 0;
            gdi::fill_solid(static_cast<gdi::Handle>(wparam), client_rect(window), w->background);
            return 1;
        }
        case WM_PAINT: {
            gdi::PaintInfo info;
            gdi::Handle dc = gdi::begin_paint(window, info);
            gdi::end_paint(window, dc);
            return 0;
        }
        case WM_SETFONT:
            w->font = static_cast<uint32_t>(wparam);
            if (lparam) invalidate_rect(window, nullptr, true);
            return 0;
        case WM_GETFONT: return w->font;
        default: return 0;
    }
}

}  // namespace zal::ws
