// The device screen in a desktop window, scaled by a whole factor
// (ZAL_SCALE, default 2). The mouse is the stylus and the keyboard gives
// the hardware keys and text. The windowing library is loaded when the
// window opens, so headless runs never load it.
#pragma once
#include "platform/screen.h"

namespace zal {

class SdlPresenter {
public:
    // False when the library or a window is not available.
    bool open(const Screen& screen, int scale);
    void present(const Screen& screen);
    // Turns waiting desktop events into window-system input; waits up to
    // wait_ms first (< 0: without limit). False when the window was closed.
    bool pump(int wait_ms);
    bool is_open() const { return window_ != nullptr; }
    // The window covers the whole desktop (its panels hidden), the screen
    // scaled by the largest whole factor that fits; or back to its size.
    void set_full_screen(bool on);

private:
    void* window_ = nullptr;
    void* renderer_ = nullptr;
    void* texture_ = nullptr;
    uint32_t shown_change_ = 0xFFFFFFFF;
};

// ZAL_SCALE as a whole factor 1..8 (2 without it).
int screen_scale_setting();

}  // namespace zal
