// What a window does with a message its procedure leaves to the system.
#include "platform/gdi.h"
#include "platform/gdi_impl.h"
#include "platform/window_system_impl.h"

namespace zal::ws {

namespace {

// Width of the caption's OK button: paint_frame draws the button over this many pixels and
// def_window_proc hit-tests the same width when the pen is lifted.
constexpr int kOkButtonWidth = 28;

// Caption (title, and the OK button of windows that have one) and border.
void paint_frame(Handle window) {
    Window* w = find_window(window);
    if (!w) return;
    gdi::Handle dc = gdi::get_window_dc(window);
    // r is the window's own size with origin 0,0, so the frame is drawn in window-relative
    // coordinates.
    Rect r{0, 0, w->rect.width(), w->rect.height()};
    gdi::frame_rect(dc, r, 0);
    // Only a window whose top frame is exactly the caption height gets a caption; any other window
    // gets just the border.
    if (w->frame_top == kCaptionHeight) {
        Rect caption{1, 1, r.right - 1, kCaptionHeight};
        gdi::fill_solid(dc, caption, gdi::kColorHighlight);
        gdi::set_bk_mode(dc, gdi::TRANSPARENT);
        gdi::set_text_color(dc, gdi::kColorHighlightText);
        gdi::select_object(dc, w->font);
        // The title is inset 5 pixels on each side and, when an OK button is shown, stops short of
        // it. Example: a 240-wide window with the button gives a title from 5 to 207.
        Rect title{5, 1, r.right - 5 - ((w->exstyle & WS_EX_CAPTIONOKBTN) ? kOkButtonWidth : 0), kCaptionHeight};
        gdi::draw_text(dc, w->text, title, gdi::DT_SINGLELINE | gdi::DT_VCENTER);
        if (w->exstyle & WS_EX_CAPTIONOKBTN) {
            Rect ok{r.right - 1 - kOkButtonWidth, 3, r.right - 4, kCaptionHeight - 2};
            gdi::frame_rect(dc, ok, gdi::kColorHighlightText);
            gdi::draw_text(dc, u"ok", ok, gdi::DT_SINGLELINE | gdi::DT_VCENTER | gdi::DT_CENTER);
        }
    }
    gdi::release_dc(window, dc);
}

}  // namespace

void paint_desktop(const Rect& screen_rect) { gdi::fill_screen_rect(screen_rect, rgb565_from_color(gdi::kColorDesktop)); }

intptr_t def_window_proc(Handle window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    Window* w = find_window(window);
    if (!w) return 0;
    switch (message) {
        case WM_SETTEXT: {
            // Inside the runtime the text travels as a std::u16string.
            const auto* text = reinterpret_cast<const std::u16string*>(lparam);
            // A null pointer clears the text. Either way the whole window is invalidated with
            // erase, so it is redrawn with the new text.
            w->text = text ? *text : std::u16string();
            invalidate_rect(window, nullptr, true);
            return 1;
        }
        case WM_GETTEXT: {
            auto* out = reinterpret_cast<std::u16string*>(lparam);
            if (out) *out = w->text;
            // Returns the length in units whether or not a buffer was given, so a null lparam
            // works as a length query.
            return static_cast<intptr_t>(w->text.size());
        }
        case WM_GETTEXTLENGTH: return static_cast<intptr_t>(w->text.size());
        case WM_CLOSE: destroy_window(window); return 0;
        case WM_ERASEBKGND: {
            // A window marked no_background returns 0, reporting that nothing was erased.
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
            // A nonzero lparam also invalidates the window, so its text is redrawn in the new
            // font.
            if (lparam) invalidate_rect(window, nullptr, true);
            return 0;
        case WM_GETFONT: return w->font;
        case WM_NCPAINT: paint_frame(window); return 0;
        case WM_LBUTTONUP:
            // The caption's OK button confirms the window.
            if ((w->exstyle & WS_EX_CAPTIONOKBTN) && w->frame_top == kCaptionHeight) {
                int x = signed_low(lparam), y = signed_high(lparam);
                // The point is client-relative, so a press on the caption has a negative y.
                // Example: a width of 240 with side frames of 1 puts the button at x 210 and
                // above.
                if (y < 0 && x >= w->rect.width() - 2 * w->frame_side - kOkButtonWidth)
                    post_message(window, WM_COMMAND, 1, 0);
            }
            return 0;
        default: return 0;
    }
}

}  // namespace zal::ws
