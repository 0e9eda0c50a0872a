// Message boxes, the beep and the screen metrics.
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

}  // namespace

const Export* ui_exports() {
    static const Export list[] = {
        {"MessageBoxW", reinterpret_cast<void*>(MessageBoxW)},
        {"MessageBeep", reinterpret_cast<void*>(MessageBeep)},
        {"GetSystemMetrics", reinterpret_cast<void*>(GetSystemMetrics)},
        {nullptr, nullptr},
    };
    return list;
}

}  // namespace zal::sys
