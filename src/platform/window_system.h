// The in-memory window system: windows with handles, classes and window
// procedures, parents and owners, z-order, visibility, enabled state,
// focus, capture, activation, posted and sent messages, timers on the
// runtime clock, invalid regions and painting. Everything runs on the one
// user-interface thread; only posting may come from other threads.
//
// Handles are small integers that are never reused: a made-up or
// destroyed handle finds no window and every call answers its failure
// result. A window destroyed while one of its procedures runs stays
// readable by that procedure until it returns.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "platform/window_messages.h"

namespace zal::ws {

using Handle = uint32_t;
using WindowProc = intptr_t (*)(Handle window, uint32_t message, uintptr_t wparam, intptr_t lparam);

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool empty() const { return right <= left || bottom <= top; }
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};
Rect intersect(const Rect& a, const Rect& b);
Rect unite(const Rect& a, const Rect& b);   // an empty side is ignored

struct Message {
    Handle window = 0;
    uint32_t message = 0;
    uintptr_t wparam = 0;
    intptr_t lparam = 0;
};

struct WindowClass {
    std::string name;            // as registered; looked up without case
    WindowProc proc = nullptr;
    uint32_t style = 0;
    uint32_t background = 0xFFFFFF;   // platform colour of the erase brush
    bool no_background = false;
    int cursor = 0;              // 1 marks a dialog class
};

// Class-specific state of a window (the standard controls keep theirs here).
struct WindowExtra {
    virtual ~WindowExtra() = default;
};

struct Window {
    Handle handle = 0;
    std::string class_name;
    WindowProc proc = nullptr;
    uint32_t style = 0;
    uint32_t exstyle = 0;
    Rect rect;                   // in the parent's client coordinates (screen for top-levels)
    int frame_top = 0;           // caption and border around the client area
    int frame_side = 0;
    Handle parent = 0;
    Handle owner = 0;
    std::vector<Handle> children;   // z-order, bottom first
    std::u16string text;
    uint32_t id = 0;
    uint32_t font = 0;
    uint32_t background = 0xFFFFFF;
    bool no_background = false;
    Rect invalid;                // client coordinates; empty when valid
    bool erase_pending = false;
    bool destroyed = false;
    std::unique_ptr<WindowExtra> extra;
    void* user = nullptr;        // the runtime's record of the window
};

// Classes.
bool register_class(const WindowClass& cls);   // false when the name exists
bool unregister_class(const std::string& name);
const WindowClass* find_class(const std::string& name);

// Creation and destruction. x, y, width or height CW_USEDEFAULT gives the
// whole screen. The create message may refuse (-1): the result is then 0.
Handle create_window(uint32_t exstyle, const std::string& class_name, const std::u16string& text,
                     uint32_t style, int x, int y, int width, int height, Handle parent, uint32_t id,
                     Handle owner = 0);
bool destroy_window(Handle window);
// The live record, or null for a handle that names no window.
Window* find_window(Handle window);
bool is_window(Handle window);
// Keeps the record alive across a call into code that may destroy it.
std::shared_ptr<Window> hold_window(Handle window);

// Tree and z-order.
Handle get_parent(Handle window);
Handle get_owner(Handle window);
Handle set_parent(Handle window, Handle parent);
Handle get_dialog_item(Handle parent, uint32_t id);
std::vector<Handle> top_level_windows();       // topmost first
void bring_to_top(Handle window);
// Every window in painting order: top-levels bottom first, each followed
// by its children.
std::vector<Handle> windows_in_paint_order();

// Geometry.
Rect window_rect(Handle window);               // screen coordinates
Rect client_rect(Handle window);               // 0, 0, width, height of the client area
Rect client_screen_rect(Handle window);        // the client area in screen coordinates
constexpr int kCaptionHeight = 20;
constexpr uint32_t WM_NCPAINT = 0x0085;
// The window's screen rectangle clipped by its ancestors and the screen.
Rect visible_screen_rect(Handle window);
bool client_to_screen(Handle window, int& x, int& y);
bool move_window(Handle window, int x, int y, int width, int height, bool repaint);
// The deepest visible window under a screen point, or 0.
Handle window_from_point(int x, int y);

// State.
bool show_window(Handle window, int command);  // previous visibility
bool is_visible(Handle window);                // itself and every ancestor
bool enable_window(Handle window, bool enable);   // true when it was disabled
bool is_enabled(Handle window);
Handle set_focus(Handle window);               // previous focus
Handle get_focus();
Handle set_capture(Handle window);
bool release_capture();
Handle get_capture();
Handle set_active_window(Handle window);
Handle get_active_window();
bool set_foreground_window(Handle window);

// Text.
bool set_window_text(Handle window, const std::u16string& text);
std::u16string get_window_text(Handle window);

// Messages.
intptr_t send_message(Handle window, uint32_t message, uintptr_t wparam, intptr_t lparam);
bool post_message(Handle window, uint32_t message, uintptr_t wparam, intptr_t lparam);  // 0: thread message
void post_quit_message(int code);
// The next message: posted ones first, then input, paint and timers.
// wait_ms 0 does not wait, < 0 waits without limit. False when none came
// in that time or the input source reports that input has ended. A quit
// request gives WM_QUIT.
bool get_message(Message& out, int wait_ms);
bool peek_message(Message& out);
// The input source said that no more input will come.
bool input_has_ended();   // removes a waiting message if there is one
intptr_t dispatch_message(const Message& m);
intptr_t def_window_proc(Handle window, uint32_t message, uintptr_t wparam, intptr_t lparam);

// Timers. A window timer posts WM_TIMER with its id; ids are per window.
uint32_t set_timer(Handle window, uint32_t id, uint32_t elapse_ms);
bool kill_timer(Handle window, uint32_t id);

// Painting.
bool invalidate_rect(Handle window, const Rect* rect, bool erase);
bool validate_rect(Handle window, const Rect* rect);
bool update_window(Handle window);   // sends WM_PAINT now when the window is invalid
// Fills what no window covers with the desktop colour.
void paint_desktop(const Rect& screen_rect);

// The source of input and the means to wait. get_message asks it for
// input when no message is waiting; wait_ms < 0 waits without limit.
class InputSource {
public:
    virtual ~InputSource() = default;
    // Delivers pending input through the inject_* calls; with wait_ms != 0
    // blocks up to that long first. False when the input has ended.
    virtual bool pump(int wait_ms) = 0;
    // The screen changed: show it.
    virtual void present() {}
};
void set_input_source(InputSource* source);   // null: no input, waits sleep on posts
InputSource* input_source();

// Input, as the stylus and hardware keys give it (screen coordinates).
void inject_pointer(uint32_t message, int x, int y);
void inject_key(uint32_t virtual_key, bool down);
void inject_char(char16_t ch);
// Modifier keys held (0x04 Shift, 0x08 Control, 0x10 Alt), as the
// keyboard reports them; accelerators match them.
void set_key_modifiers(uint8_t modifiers);
uint8_t key_modifiers();

// Forgets every window, class, timer and message (tests).
void reset_window_system();

}  // namespace zal::ws
