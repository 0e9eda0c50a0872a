// Sent and posted messages, the message wait, timers and the paint queue.
#include <algorithm>
#include <chrono>

#include "platform/clock.h"
#include "platform/screen.h"
#include "platform/window_system_impl.h"

namespace zal::ws {

// Converts the clock source's nanoseconds to milliseconds, truncating; timers and the long press
// both run on this scale.
uint64_t now_ms() { return clock_source().now_ns() / 1000000; }

intptr_t send_message(Handle window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    std::shared_ptr<Window> w = hold_window(window);
    if (!w) return 0;
    // The record stays alive until the procedure returns, even when the
    // procedure destroys its window.
    return w->proc ? w->proc(window, message, wparam, lparam) : def_window_proc(window, message, wparam, lparam);
}

// Appends under the queue lock and wakes one waiter. The handle is not checked here; if the window
// is gone by dispatch, send_message returns 0 for it.
bool post_message(Handle window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    auto& ws = state();
    {
        std::lock_guard<std::mutex> guard(ws.queue_lock);
        ws.queue.push_back(Message{window, message, wparam, lparam});
    }
    ws.posted.notify_one();
    return true;
}

// Only sets a flag. Several quit posts before a take collapse into one WM_QUIT with the latest
// code, and it comes out only once the queue is empty.
void post_quit_message(int code) {
    auto& ws = state();
    {
        std::lock_guard<std::mutex> guard(ws.queue_lock);
        ws.quit_posted = true;
        ws.quit_code = code;
    }
    ws.posted.notify_one();
}

// Setting a source clears the ended flag, so the new source is pumped again.
void set_input_source(InputSource* source) {
    state().input = source;
    state().input_ended = false;
}
InputSource* input_source() { return state().input; }

namespace {

// Posted messages come before the quit, so everything posted before quitting is still delivered.
bool take_posted(Message& out) {
    auto& ws = state();
    std::lock_guard<std::mutex> guard(ws.queue_lock);
    if (!ws.queue.empty()) {
        out = ws.queue.front();
        ws.queue.pop_front();
        return true;
    }
    if (ws.quit_posted) {
        ws.quit_posted = false;
        out = Message{0, WM_QUIT, static_cast<uintptr_t>(ws.quit_code), 0};
        return true;
    }
    return false;
}

// Picks the first visible window in paint order that has an invalid area. The area is not cleared
// here; dispatch_message clears it after the paint.
bool next_paint(Message& out) {
    for (Handle h : windows_in_paint_order()) {
        Window* w = find_window(h);
        if (w && !w->invalid.empty() && is_visible(h)) {
            out = Message{h, WM_PAINT, 0, 0};
            return true;
        }
    }
    return false;
}

// Returns at most one due timer per call. It reschedules that timer from now rather than from its
// old due time, so a late timer does not fire in a burst; an elapse of 0 still waits 1 ms.
bool next_timer(Message& out, uint64_t now) {
    auto& ws = state();
    for (Timer& t : ws.timers) {
        if (t.due_ms > now) continue;
        t.due_ms = now + std::max<uint32_t>(t.elapse_ms, 1);
        out = Message{t.window, WM_TIMER, t.id, 0};
        return true;
    }
    return false;
}

// Milliseconds until the next timer, or -1 without one.
int64_t until_next_timer(uint64_t now) {
    int64_t best = -1;
    for (const Timer& t : state().timers) {
        // An overdue timer counts as 0, so the wait does not block.
        int64_t left = t.due_ms > now ? static_cast<int64_t>(t.due_ms - now) : 0;
        if (best < 0 || left < best) best = left;
    }
    return best;
}

// Blocks until something may have arrived; false when input has ended.
bool wait_for_more(int64_t wait_ms) {
    auto& ws = state();
    if (ws.input) {
        // The wait is clamped to 2^30 ms so it fits an int; a negative wait stays negative.
        if (!ws.input->pump(static_cast<int>(std::min<int64_t>(wait_ms, 1 << 30)))) {
            ws.input_ended = true;
            return false;
        }
        return true;
    }
    // Without an input source the wait is on the condition variable. The predicate covers spurious
    // wakeups and a post that arrived before the wait began.
    std::unique_lock<std::mutex> guard(ws.queue_lock);
    auto ready = [&] { return !ws.queue.empty() || ws.quit_posted; };
    if (wait_ms < 0) ws.posted.wait(guard, ready);
    else ws.posted.wait_for(guard, std::chrono::milliseconds(wait_ms), ready);
    return true;
}

}  // namespace

// Sources are tried in this order: posted messages and the quit, one non-blocking input pump,
// paints, due timers, and the long-press menu. Only then does it wait, bounded by the next timer,
// the pending long press and wait_ms. A wait_ms of 0 never waits; a negative wait_ms sets no
// deadline of its own.
bool get_message(Message& out, int wait_ms) {
    auto& ws = state();
    uint64_t start = now_ms();
    bool pumped = false;
    for (;;) {
        if (take_posted(out)) return true;
        // The pump runs once per call and ahead of paints, so input that is already pending is
        // queued before repaints. The continue then takes any messages the pump posted.
        if (ws.input && !pumped && !ws.input_ended) {
            pumped = true;
            if (!ws.input->pump(0)) ws.input_ended = true;
            continue;
        }
        if (next_paint(out)) return true;
        uint64_t now = now_ms();
        if (next_timer(out, now)) return true;
        // A pen held still for kLongPressMs posts one context menu, and context_sent stops
        // repeats. If the window is gone, the flag is still set and nothing is posted.
        if (ws.pen_held && !ws.context_sent && now >= ws.pen_down_ms + kLongPressMs) {
            ws.context_sent = true;
            if (is_window(ws.pen_window)) {
                post_context_menu(ws.pen_window, ws.pen_x, ws.pen_y);
                continue;
            }
        }
        if (wait_ms == 0 || ws.input_ended) return false;
        int64_t wait = until_next_timer(now);
        if (ws.pen_held && !ws.context_sent) {
            // Time left until the long press is due, so the wait ends in time to post the menu.
            auto left = static_cast<int64_t>(ws.pen_down_ms + kLongPressMs - now);
            wait = wait < 0 ? left : std::min(wait, left);
        }
        if (wait_ms > 0) {
            // Example: with wait_ms 100 started at 1000 and now at 1060, at most 40 ms remain; at
            // 1100 or later the call returns false.
            int64_t left = static_cast<int64_t>(start + wait_ms) - static_cast<int64_t>(now);
            if (left <= 0) return false;
            wait = wait < 0 ? left : std::min(wait, left);
        }
        if (ws.input) ws.input->present();
        if (!wait_for_more(wait)) return false;
        // The wait itself pumped the source, so the next pass does not pump again with 0.
        pumped = true;
    }
}

bool peek_message(Message& out) { return get_message(out, 0); }

bool input_has_ended() { return state().input_ended; }

void add_invalid(Window& w, const Rect& screen_area, bool erase);

// The screen area a paint message of the window will draw.
Rect pending_paint_area(Handle window) {
    Window* w = find_window(window);
    if (!w) return Rect{};
    Rect origin = client_screen_rect(window);
    // invalid is held in client coordinates; adding the client origin gives screen coordinates.
    Rect area{origin.left + w->invalid.left, origin.top + w->invalid.top, origin.left + w->invalid.right,
              origin.top + w->invalid.bottom};
    // A pending erase on a framed window also redraws the frame through WM_NCPAINT, so the whole
    // window rectangle counts as drawn.
    if (w->erase_pending && w->frame_top) area = unite(area, window_rect(window));
    return intersect(area, visible_screen_rect(window));
}

// Windows painted after this one that overlap what it drew are drawn again.
void repaint_above(Handle window, const Rect& area) {
    if (area.empty()) return;
    bool reached = false;
    for (Handle h : windows_in_paint_order()) {
        if (h == window) {
            reached = true;
            continue;
        }
        // Windows before this one in paint order are left alone; only those after it are
        // invalidated, with erase.
        Window* other = reached ? find_window(h) : nullptr;
        if (other && is_visible(h)) add_invalid(*other, area, true);
    }
}

intptr_t dispatch_message(const Message& m) {
    if (!m.window) return 0;
    // The area is taken before the procedure runs, because the invalid region is cleared
    // afterwards.
    Rect painted = m.message == WM_PAINT ? pending_paint_area(m.window) : Rect{};
    if (m.message == WM_PAINT)
        if (Window* w = find_window(m.window); w && w->frame_top && w->erase_pending) send_message(m.window, WM_NCPAINT, 0, 0);
    intptr_t result = send_message(m.window, m.message, m.wparam, m.lparam);
    // A procedure that ignores its paint message must not get it forever.
    if (m.message == WM_PAINT) {
        if (Window* w = find_window(m.window)) w->invalid = Rect{}, w->erase_pending = false;
        // Windows painted later are invalidated over the drawn area so they cover it again.
        repaint_above(m.window, painted);
    }
    return result;
}

uint32_t set_timer(Handle window, uint32_t id, uint32_t elapse_ms) {
    if (window && !is_window(window)) return 0;
    auto& ws = state();
    // A windowless timer with id 0 gets an id from the top range plus the timer count. Example:
    // with 3 timers present, the id is 0x7FFF0003.
    if (!window && id == 0) id = 0x7FFF0000u + static_cast<uint32_t>(ws.timers.size());
    uint64_t due = now_ms() + std::max<uint32_t>(elapse_ms, 1);
    // Setting an existing window and id pair restarts that timer with the new period instead of
    // adding a duplicate.
    for (Timer& t : ws.timers)
        if (t.window == window && t.id == id) {
            t.elapse_ms = elapse_ms;
            t.due_ms = due;
            // A window timer with id 0 returns 1, so success never looks like the 0 of failure.
            return id ? id : 1;
        }
    ws.timers.push_back(Timer{window, id, elapse_ms, due});
    return id ? id : 1;
}

// Removes only the first match; set_timer keeps each window and id pair unique.
bool kill_timer(Handle window, uint32_t id) {
    auto& ts = state().timers;
    auto it = std::find_if(ts.begin(), ts.end(), [&](const Timer& t) { return t.window == window && t.id == id; });
    if (it == ts.end()) return false;
    ts.erase(it);
    return true;
}

void add_invalid(Window& w, const Rect& screen_area, bool erase) {
    // Clips to the window's visible screen part and converts to client coordinates. It then grows
    // invalid to the bounding union; erase stays set until the paint.
    Rect visible = intersect(screen_area, visible_screen_rect(w.handle));
    if (visible.empty()) return;
    Rect origin = client_screen_rect(w.handle);
    Rect client{visible.left - origin.left, visible.top - origin.top, visible.right - origin.left,
                visible.bottom - origin.top};
    w.invalid = unite(w.invalid, client);
    w.erase_pending = w.erase_pending || erase;
}

bool invalidate_rect(Handle window, const Rect* rect, bool erase) {
    Window* w = find_window(window);
    if (!w) return false;
    if (!is_visible(window)) return true;
    Rect origin = client_screen_rect(window);
    Rect area = window_rect(window);
    // A given rect is client-relative. Without one, the whole window rectangle, frame included, is
    // invalidated.
    if (rect) area = Rect{origin.left + rect->left, origin.top + rect->top, origin.left + rect->right, origin.top + rect->bottom};
    area = intersect(area, visible_screen_rect(window));
    if (area.empty()) return true;
    // Windows painted after this one (its children, windows above it) are
    // drawn over it again.
    bool reached = false;
    for (Handle h : windows_in_paint_order()) {
        // Unlike repaint_above, this also includes the window itself.
        reached = reached || h == window;
        if (!reached) continue;
        Window* other = find_window(h);
        if (other && is_visible(h)) add_invalid(*other, area, erase);
    }
    return true;
}

void invalidate_screen_area(const Rect& screen_rect) {
    const Screen& s = device_screen();
    Rect area = intersect(screen_rect, Rect{0, 0, s.width, s.height});
    if (area.empty()) return;
    // The desktop is filled at once; windows are only marked here and draw at their next paint.
    paint_desktop(area);
    for (Handle h : windows_in_paint_order())
        if (Window* w = find_window(h); w && is_visible(h)) add_invalid(*w, area, true);
}

bool validate_rect(Handle window, const Rect* rect) {
    Window* w = find_window(window);
    if (!w) return false;
    // Only a rect that covers the whole invalid area clears it. A partial rect leaves the area
    // unchanged, since one rectangle cannot hold the remainder.
    if (!rect || (rect->left <= w->invalid.left && rect->top <= w->invalid.top && rect->right >= w->invalid.right &&
                  rect->bottom >= w->invalid.bottom)) {
        w->invalid = Rect{};
        w->erase_pending = false;
    }
    return true;
}

bool update_window(Handle window) {
    Window* w = find_window(window);
    if (!w) return false;
    // Paints at once through dispatch_message, bypassing the message queue.
    if ((!w->invalid.empty() || w->erase_pending) && is_visible(window)) dispatch_message(Message{window, WM_PAINT, 0, 0});
    // Its children are drawn over it again.
    if (Window* again = find_window(window))
        for (Handle c : std::vector<Handle>(again->children)) update_window(c);
    return true;
}

}  // namespace zal::ws
