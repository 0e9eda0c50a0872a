// State shared by the window system's implementation files.
#pragma once
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <unordered_map>
#include "platform/window_system.h"

namespace zal::ws {

struct Timer {
    Handle window;
    uint32_t id;
    uint32_t elapse_ms;
    uint64_t due_ms;
};

struct WindowSystem {
    std::unordered_map<Handle, std::shared_ptr<Window>> windows;
    std::vector<WindowClass> classes;
    std::vector<Handle> top_levels;   // bottom first
    Handle next_handle = 1;
    Handle focus = 0, capture = 0, active = 0;
    std::vector<Timer> timers;
    bool quit_posted = false;
    // The stylus held down: after kLongPressMs without moving away the
    // window under it gets WM_CONTEXTMENU, once per press.
    bool pen_held = false;
    bool context_sent = false;
    uint64_t pen_down_ms = 0;
    Handle pen_window = 0;
    int pen_x = 0, pen_y = 0;
    int quit_code = 0;
    InputSource* input = nullptr;
    // Posted messages; any thread may post.
    std::mutex queue_lock;
    std::deque<Message> queue;
    std::condition_variable posted;
    bool input_ended = false;
};

WindowSystem& state();
constexpr uint64_t kLongPressMs = 600;
// Posts WM_CONTEXTMENU (window, screen point) to the window.
void post_context_menu(Handle window, int x, int y);
// Milliseconds of the runtime clock, widened so that timers never wrap.
uint64_t now_ms();
// Adds a screen area to a window's invalid area.
void add_invalid(Window& w, const Rect& screen_area, bool erase);
// Marks the screen rectangle invalid in every visible window it touches.
void invalidate_screen_area(const Rect& screen_rect);

}  // namespace zal::ws
