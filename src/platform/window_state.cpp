// Visibility, enabled state, focus, capture, activation and window text.
#include "platform/window_system_impl.h"

namespace zal::ws {

bool show_window(Handle window, int command) {
    Window* w = find_window(window);
    if (!w) return false;
    bool was_visible = (w->style & WS_VISIBLE) != 0;
    bool show = command != SW_HIDE;
    // Returns the previous visibility; a call that changes nothing sends no WM_SHOWWINDOW.
    if (show == was_visible) return was_visible;
    send_message(window, WM_SHOWWINDOW, show ? 1 : 0, 0);
    // The procedure may have destroyed the window while handling WM_SHOWWINDOW, so the record is
    // looked up again.
    w = find_window(window);
    if (!w) return was_visible;
    if (show) {
        w->style |= WS_VISIBLE;
        invalidate_rect(window, nullptr, true);
        // Showing an enabled top-level window activates it, unless the command is SW_SHOWNA.
        if (!w->parent && command != SW_SHOWNA && !(w->style & WS_DISABLED)) set_active_window(window);
    } else {
        // The area is taken while the window is still visible, then the screen it covered is
        // redrawn from the desktop up.
        Rect area = window_rect(window);
        w->style &= ~WS_VISIBLE;
        invalidate_screen_area(area);
        auto& ws = state();
        // Focus held by the window or by any of its descendants is cleared.
        for (Handle f = ws.focus; f; f = get_parent(f))
            if (f == window) {
                set_focus(0);
                break;
            }
        if (ws.active == window) {
            ws.active = 0;
            // Activation passes to the visible owner, or else to the first other visible top-level
            // window in top_level_windows order.
            Handle next = w->owner && is_visible(w->owner) ? w->owner : 0;
            if (!next)
                for (Handle t : top_level_windows())
                    if (t != window && is_visible(t)) { next = t; break; }
            if (next) set_active_window(next);
        }
    }
    return was_visible;
}

bool is_visible(Handle window) {
    for (Handle h = window; h;) {
        Window* w = find_window(h);
        if (!w || !(w->style & WS_VISIBLE)) return false;
        h = w->parent;
    }
    // A window is visible only when it and every ancestor have WS_VISIBLE; handle 0 is never
    // visible.
    return window != 0;
}

bool enable_window(Handle window, bool enable) {
    Window* w = find_window(window);
    if (!w) return false;
    bool was_disabled = (w->style & WS_DISABLED) != 0;
    // Returns whether the window was disabled before, and does nothing when the state already
    // matches.
    if (enable == !was_disabled) return was_disabled;
    if (enable) w->style &= ~WS_DISABLED;
    else w->style |= WS_DISABLED;
    if (!enable && state().focus == window) set_focus(0);
    send_message(window, WM_ENABLE, enable ? 1 : 0, 0);
    invalidate_rect(window, nullptr, true);
    return was_disabled;
}

bool is_enabled(Handle window) {
    Window* w = find_window(window);
    return w && !(w->style & WS_DISABLED);
}

Handle set_focus(Handle window) {
    auto& ws = state();
    Handle previous = ws.focus;
    if (window && !is_window(window)) return 0;
    if (window == previous) return previous;
    // focus is updated before the notifications so handlers see the new state. WM_SETFOCUS is
    // skipped if WM_KILLFOCUS moved the focus elsewhere.
    ws.focus = window;
    if (previous && is_window(previous)) send_message(previous, WM_KILLFOCUS, window, 0);
    if (window && is_window(window) && ws.focus == window) send_message(window, WM_SETFOCUS, previous, 0);
    return previous;
}

Handle get_focus() { return state().focus; }

Handle set_capture(Handle window) {
    auto& ws = state();
    Handle previous = ws.capture;
    // An invalid window leaves capture unchanged and returns the current holder. The previous
    // holder is told the new one in lparam.
    if (!is_window(window)) return previous;
    ws.capture = window;
    if (previous && previous != window && is_window(previous)) send_message(previous, WM_CAPTURECHANGED, 0, window);
    return previous;
}

bool release_capture() {
    auto& ws = state();
    Handle previous = ws.capture;
    ws.capture = 0;
    if (previous && is_window(previous)) send_message(previous, WM_CAPTURECHANGED, 0, 0);
    return true;
}

Handle get_capture() { return state().capture; }

Handle set_active_window(Handle window) {
    auto& ws = state();
    Handle previous = ws.active;
    if (window && !is_window(window)) return 0;
    while (window && get_parent(window) && find_window(window)->parent) window = find_window(window)->parent;
    // The window has already been replaced by its top-level ancestor, so activating a child
    // activates its top-level window.
    if (window == previous) return previous;
    ws.active = window;
    // The old window is told of deactivation before the new one is raised and activated; each gets
    // the other's handle.
    if (previous && is_window(previous)) send_message(previous, WM_ACTIVATE, 0, window);
    if (window && is_window(window)) {
        bring_to_top(window);
        send_message(window, WM_ACTIVATE, 1, previous);
        // The focus moves into the window that became active.
        bool inside = false;
        // Checks whether focus already lies in the new active window or one of its descendants;
        // only if it does not does the window take focus itself.
        for (Handle f = ws.focus; f && !inside; f = find_window(f) ? find_window(f)->parent : 0) inside = f == window;
        if (!inside && is_window(window) && ws.active == window) set_focus(window);
    }
    return previous;
}

Handle get_active_window() { return state().active; }

bool set_foreground_window(Handle window) {
    if (!is_window(window)) return false;
    set_active_window(window);
    return true;
}

bool set_window_text(Handle window, const std::u16string& text) {
    if (!is_window(window)) return false;
    // True when the procedure reports success, as def_window_proc does by returning 1.
    return send_message(window, WM_SETTEXT, 0, reinterpret_cast<intptr_t>(&text)) != 0;
}

std::u16string get_window_text(Handle window) {
    std::u16string text;
    if (is_window(window)) send_message(window, WM_GETTEXT, 0, reinterpret_cast<intptr_t>(&text));
    return text;
}

}  // namespace zal::ws
