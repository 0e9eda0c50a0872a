// Scroll bars: arrows at both ends and a thumb; taps send WM_VSCROLL or
// WM_HSCROLL to the parent, which moves the position with SBM_SETPOS.
#include <algorithm>

#include "ui/control_common.h"

namespace zal::controls {

using namespace ws;

namespace {

struct ScrollState : WindowExtra {
    int minimum = 0, maximum = 100, position = 0;
};

ScrollState* state_of(Handle w) {
    Window* win = find_window(w);
    if (!win) return nullptr;
    // Filled only when empty; a different WindowExtra type in the slot makes the cast return null.
    if (!win->extra) win->extra = std::make_unique<ScrollState>();
    return dynamic_cast<ScrollState*>(win->extra.get());
}

// The orientation comes from SBS_VERT in the style.
bool vertical(Handle w) { return (find_window(w)->style & SBS_VERT) != 0; }

void paint(Handle w) {
    ScrollState* s = state_of(w);
    ControlPaint p = begin_control_paint(w, WM_CTLCOLORSCROLLBAR, gdi::kColorButtonFace);
    Rect r = p.rect;
    gdi::frame_rect(p.dc, r, 0);
    bool v = vertical(w);
    // length runs along the bar and thick across it; the arrow boxes and the thumb are squares of
    // side thick.
    int length = v ? r.height() : r.width(), thick = v ? r.width() : r.height();
    Rect first = v ? Rect{0, 0, r.right, thick} : Rect{0, 0, thick, r.bottom};
    Rect last = v ? Rect{0, r.bottom - thick, r.right, r.bottom} : Rect{r.right - thick, 0, r.right, r.bottom};
    gdi::frame_rect(p.dc, first, 0);
    gdi::frame_rect(p.dc, last, 0);
    // The track is what remains after both arrow boxes and one thumb length. A vertical bar 15
    // wide and 100 tall leaves 55, so range 0..100 at 40 puts the thumb 15+40*55/100 = 37 pixels
    // from the top.
    int track = length - 2 * thick - thick;
    // At least 1, so an empty range does not divide by zero.
    int range = std::max(1, s->maximum - s->minimum);
    int at = thick + (track > 0 ? (s->position - s->minimum) * track / range : 0);
    Rect thumb = v ? Rect{1, at, r.right - 1, at + thick} : Rect{at, 1, at + thick, r.bottom - 1};
    gdi::fill_solid(p.dc, thumb, gdi::kColorShadow);
    // Arrow heads.
    int c = thick / 2;
    for (int i = 0; i < 3; ++i) {
        if (v) {
            gdi::fill_solid(p.dc, Rect{c - i, c - 1 + i, c + i + 1, c + i}, 0);
            gdi::fill_solid(p.dc, Rect{c - i, r.bottom - c + 1 - i - 1, c + i + 1, r.bottom - c + 1 - i}, 0);
        } else {
            gdi::fill_solid(p.dc, Rect{c - 1 + i, c - i, c + i, c + i + 1}, 0);
            gdi::fill_solid(p.dc, Rect{r.right - c - i, c - i, r.right - c - i + 1, c + i + 1}, 0);
        }
    }
    end_control_paint(w, p);
}

}  // namespace

intptr_t scrollbar_proc(Handle w, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    ScrollState* s = state_of(w);
    if (!s) return 0;
    switch (message) {
        case WM_PAINT: paint(w); return 0;
        case WM_LBUTTONDOWN: {
            Rect r = client_rect(w);
            bool v = vertical(w);
            int at = v ? signed_high(lparam) : signed_low(lparam);
            int length = v ? r.height() : r.width(), thick = v ? r.width() : r.height();
            // The arrow boxes give line steps; anything between them is a page step, up only when
            // the press lies before the thumb's start, so a press on the thumb itself counts as
            // page down.
            uint32_t code = at < thick ? SB_LINEUP : at >= length - thick ? SB_LINEDOWN : SB_PAGEDOWN;
            if (code == SB_PAGEDOWN) {
                int track = length - 3 * thick;
                int range = std::max(1, s->maximum - s->minimum);
                int thumb = thick + (track > 0 ? (s->position - s->minimum) * track / range : 0);
                if (at < thumb) code = SB_PAGEUP;
            }
            Window* win = find_window(w);
            if (win && win->parent) {
                // The bar never moves itself: the parent gets the step and then SB_ENDSCROLL, with
                // the bar's handle in lparam, and the position changes only through SBM_SETPOS.
                send_message(win->parent, v ? WM_VSCROLL : WM_HSCROLL, code, static_cast<intptr_t>(w));
                send_message(win->parent, v ? WM_VSCROLL : WM_HSCROLL, SB_ENDSCROLL, static_cast<intptr_t>(w));
            }
            return 0;
        }
        case SBM_SETPOS: {
            int previous = s->position;
            // Clamped into the range; a non-zero lparam repaints, and the old position is
            // returned.
            s->position = std::clamp(static_cast<int>(static_cast<int32_t>(wparam)), s->minimum, s->maximum);
            if (lparam) invalidate_rect(w, nullptr, true);
            return previous;
        }
        case SBM_GETPOS: return s->position;
        case SBM_SETRANGE:
            s->minimum = static_cast<int32_t>(wparam);
            // A maximum below the minimum is raised to it, and the position is pulled into the new
            // range.
            s->maximum = std::max(s->minimum, static_cast<int>(static_cast<int32_t>(lparam)));
            s->position = std::clamp(s->position, s->minimum, s->maximum);
            invalidate_rect(w, nullptr, true);
            return 1;
        default: return def_window_proc(w, message, wparam, lparam);
    }
}

}  // namespace zal::controls
