// Message boxes, the beep, the screen metrics, and messages and timers of
// the runtime's window system.
#include "zalsys/zalsys.h"

namespace zal::sys {

namespace {

int32_t MessageBoxW(uint32_t, const char16_t* text, const char16_t* caption, uint32_t type) {
    std::string title = caption ? utf8_of(caption) : std::string("Error");
    return g_services->message_box(title.c_str(), utf8_of(text).c_str(), type);
}

// There is no speaker to sound: the beep succeeds silently.
int32_t MessageBeep(uint32_t) { return 1; }

// The metrics of the handheld's portrait screen; sizes of window parts
// are those of its standard look.
int32_t GetSystemMetrics(int32_t index) {
    const int32_t caption = 26;
    switch (index) {
        case 0: return g_services->screen_width;                 // screen width
        case 1: return g_services->screen_height;                // screen height
        case 2: case 3: return 13;                               // scroll bar width, height
        case 4: return caption;                                  // caption
        case 5: case 6: return 1;                                // border
        case 7: case 8: return 3;                                // dialog frame
        case 11: case 12: return 32;                             // icon
        case 15: return caption;                                 // menu
        case 16: return g_services->screen_width;                // full-screen client width
        case 17: return g_services->screen_height - caption;     // full-screen client height
        case 49: case 50: return 16;                             // small icon
        default: return 0;
    }
}

intptr_t SendMessageW(uint32_t window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    return g_services->send_message(window, message, wparam, lparam);
}

int32_t PostMessageW(uint32_t window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    return g_services->post_message(window, message, wparam, lparam);
}

// Timers post WM_TIMER to their window; a timer procedure (native code
// to call back) is not supported and gives 0.
uint32_t SetTimer(uint32_t window, uint32_t id, uint32_t elapse_ms, uintptr_t procedure) {
    return procedure ? 0 : g_services->set_timer(window, id, elapse_ms);
}

int32_t KillTimer(uint32_t window, uint32_t id) { return g_services->kill_timer(window, id); }

}  // namespace

const Export* ui_exports() {
    static const Export list[] = {
        {"MessageBoxW", reinterpret_cast<void*>(MessageBoxW)},
        {"MessageBeep", reinterpret_cast<void*>(MessageBeep)},
        {"GetSystemMetrics", reinterpret_cast<void*>(GetSystemMetrics)},
        {"SendMessageW", reinterpret_cast<void*>(SendMessageW)},
        {"PostMessageW", reinterpret_cast<void*>(PostMessageW)},
        {"SetTimer", reinterpret_cast<void*>(SetTimer)},
        {"KillTimer", reinterpret_cast<void*>(KillTimer)},
        {nullptr, nullptr},
    };
    return list;
}

}  // namespace zal::sys
