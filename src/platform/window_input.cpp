// Stylus and key input, posted to the window that receives it.
#include <cstdlib>

#include "platform/window_system_impl.h"

namespace zal::ws {

namespace {

// Follows parent links up to the top-level ancestor; a handle with no record is returned
// unchanged.
Handle top_level_of(Handle window) {
    Handle h = window;
    while (Window* w = find_window(h)) {
        if (!w->parent) break;
        h = w->parent;
    }
    return h;
}

// Input is refused when the window or any ancestor is disabled or missing; handle 0 is always
// refused.
bool accepts_input(Handle window) {
    for (Handle h = window; h;) {
        Window* w = find_window(h);
        if (!w || (w->style & WS_DISABLED)) return false;
        h = w->parent;
    }
    return window != 0;
}

// Tracks whether the pen is down, so moves can carry the button flag.
bool g_pen_down = false;

// A press that moves further than this is a drag, not a long press.
constexpr int kLongPressSlop = 5;
uint8_t g_modifiers = 0;

}  // namespace

// The capture window, if any, gets every pointer message; otherwise the window under the point
// does. A press starts the long-press timing, and lifting or moving more than kLongPressSlop
// pixels from the press point cancels it.
void inject_pointer(uint32_t message, int x, int y) {
    if (message == WM_LBUTTONDOWN) g_pen_down = true;
    Handle target = get_capture();
    if (!target) target = window_from_point(x, y);
    if (message == WM_LBUTTONUP) g_pen_down = false;
    auto& ws = state();
    if (message == WM_LBUTTONDOWN) {
        ws.pen_held = true;
        ws.context_sent = false;
        ws.pen_down_ms = now_ms();
        ws.pen_window = target;
        ws.pen_x = x, ws.pen_y = y;
    } else if (message == WM_LBUTTONUP || (message == WM_MOUSEMOVE && (std::abs(x - ws.pen_x) > kLongPressSlop ||
                                                                      std::abs(y - ws.pen_y) > kLongPressSlop))) {
        ws.pen_held = false;
    }
    // A right-button release also posts a context menu at screen coordinates, besides the button
    // message itself.
    if (message == WM_RBUTTONUP && target && accepts_input(target)) post_context_menu(target, x, y);
    if (!target || !accepts_input(target)) return;
    if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN) {
        // A press activates the target's top-level window.
        Handle top = top_level_of(target);
        if (get_active_window() != top) set_active_window(top);
    }
    Rect origin = client_screen_rect(target);
    // Coordinates become client-relative and are packed as 16 bits each, x low and y high. A point
    // left of or above the client wraps to a large value, which signed_low and signed_high read
    // back as negative.
    uint32_t point = make_long(static_cast<uint16_t>(x - origin.left), static_cast<uint16_t>(y - origin.top));
    // wparam 1 marks the pen as down, for presses and for drags.
    uintptr_t keys = (message == WM_LBUTTONDOWN || (message == WM_MOUSEMOVE && g_pen_down)) ? 1 : 0;
    post_message(target, message, keys, static_cast<intptr_t>(point));
}

void inject_key(uint32_t virtual_key, bool down) {
    Handle target = get_focus();
    if (!target) target = get_active_window();
    if (!target || !accepts_input(target)) return;
    post_message(target, down ? WM_KEYDOWN : WM_KEYUP, virtual_key, 1);
    // Keys that type a control character give it too, as translation would.
    if (down && (virtual_key == VK_RETURN || virtual_key == VK_ESCAPE || virtual_key == VK_BACK || virtual_key == VK_TAB))
        post_message(target, WM_CHAR, virtual_key, 1);
}

void post_context_menu(Handle window, int x, int y) {
    post_message(window, WM_CONTEXTMENU, window, static_cast<intptr_t>(make_long(static_cast<uint16_t>(x), static_cast<uint16_t>(y))));
}

void set_key_modifiers(uint8_t modifiers) { g_modifiers = modifiers; }
uint8_t key_modifiers() { return g_modifiers; }

// Targets the same window as inject_key: the focus, else the active window.
void inject_char(char16_t ch) {
    Handle target = get_focus();
    if (!target) target = get_active_window();
    if (!target || !accepts_input(target)) return;
    post_message(target, WM_CHAR, ch, 1);
}

}  // namespace zal::ws
