#include "ui/status_window.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "platform/gdi.h"
#include "platform/message_box.h"
#include "platform/screen.h"
#include "platform/screen_input.h"
#include "platform/text.h"
#include "platform/window_system.h"
#include "ui/window_builtins.h"

namespace zal {

using namespace ws;

namespace {

constexpr uint32_t kFrameColor = 128 | (128 << 8) | (255 << 16);   // RGB(128,128,255)
constexpr uint32_t kBarColor = 255 | (128 << 8) | (0 << 16);       // RGB(255,128,0)

struct StatusState : WindowExtra {
    int tenth = 0;
};

Handle g_window = 0;
uint32_t g_font = 0;

intptr_t status_proc(Handle w, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    if (message != WM_PAINT) return def_window_proc(w, message, wparam, lparam);
    Window* win = find_window(w);
    auto* state = win ? dynamic_cast<StatusState*>(win->extra.get()) : nullptr;
    gdi::PaintInfo info;
    gdi::Handle dc = gdi::begin_paint(w, info);
    Rect r = client_rect(w);
    gdi::fill_solid(dc, r, 0xFFFFFF);
    gdi::select_object(dc, g_font);
    gdi::set_bk_mode(dc, gdi::TRANSPARENT);
    Rect text{2, 0, r.right - 2, 13};
    gdi::draw_text(dc, win->text, text, gdi::DT_SINGLELINE | gdi::DT_VCENTER);
    Rect frame{4, 16, r.right - 4, 24};
    gdi::frame_rect(dc, frame, kFrameColor);
    int inner = frame.width() - 2;
    int tenth = state ? std::clamp(state->tenth, 0, 10) : 0;
    gdi::fill_solid(dc, Rect{5, 17, 5 + inner * tenth / 10, 23}, kBarColor);
    gdi::end_paint(w, dc);
    return 0;
}

// A load made before any form has no screen to draw on yet: the screen is
// opened for the window once the load has lasted long enough to be seen,
// so that quick loads of programs without forms open no desktop window.
constexpr int64_t kOpenScreenAfterMs = 250;
bool g_waiting_for_screen = false;
std::chrono::steady_clock::time_point g_load_start;
std::string g_text_so_far;

void create_status_window() {
    WindowClass cls;
    cls.name = "StatusWindowClass";
    cls.proc = status_proc;
    register_class(cls);
    const Screen& s = device_screen();
    g_window = create_window(0, "StatusWindowClass", u"", WS_POPUP | WS_BORDER, s.width - 154, s.height - 34, 150, 30, 0, 0);
    if (!g_window) return;
    find_window(g_window)->extra = std::make_unique<StatusState>();
    gdi::LogicalFont font;
    font.height = -10;
    g_font = gdi::create_font(font);
}

}  // namespace

void open_status_window() {
    if (g_window || !status_window_switch()) return;
    if (!screen_input_started()) {
        // Headless there is no one to see it until a form exists.
        if (is_headless()) return;
        g_waiting_for_screen = true;
        g_load_start = std::chrono::steady_clock::now();
        g_text_so_far.clear();
        return;
    }
    create_status_window();
}

void update_status_window(const char* text, int tenth) {
    if (g_waiting_for_screen) {
        if (text) g_text_so_far = text;
        if (std::chrono::steady_clock::now() - g_load_start < std::chrono::milliseconds(kOpenScreenAfterMs)) return;
        g_waiting_for_screen = false;
        start_screen_input();
        create_status_window();
        if (!text) text = g_text_so_far.c_str();
    }
    Window* w = find_window(g_window);
    if (!w) return;
    if (text) w->text = narrow_to_wide(text);
    if (auto* state = dynamic_cast<StatusState*>(w->extra.get())) state->tenth = tenth;
    if (!is_visible(g_window)) {
        show_window(g_window, SW_SHOWNA);
        bring_to_top(g_window);
    }
    invalidate_rect(g_window, nullptr, true);
    update_window(g_window);
    // A load does not wait for messages, so the screen is shown from here.
    if (InputSource* input = input_source()) input->present();
}

void close_status_window() {
    g_waiting_for_screen = false;
    if (g_window) destroy_window(g_window);
    g_window = 0;
    unregister_class("StatusWindowClass");
    if (g_font) gdi::delete_object(g_font);
    g_font = 0;
}

}  // namespace zal
