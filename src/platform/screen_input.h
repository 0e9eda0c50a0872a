// Where the window system's input comes from: the desktop window when a
// display exists, and the steps of ZAL_SCRIPT in both modes. Headless with
// a script, time is a virtual clock that the script's waits advance, so
// timers and loops run the same on every machine.
#pragma once
#include <string>
#include <vector>
#include "platform/input_script.h"
#include "platform/window_system.h"

namespace zal {

class ScreenInput : public ws::InputSource {
public:
    // Reads ZAL_SCRIPT and opens the desktop window unless headless. A
    // script that cannot be read is reported on standard error and ends
    // the input at once.
    void start();
    bool pump(int wait_ms) override;
    void present() override;
    bool scripted() const { return scripted_; }
    bool active() const { return scripted_ || windowed_; }

private:
    bool run_step();
    bool wait_real(int wait_ms);

    bool scripted_ = false;
    bool windowed_ = false;
    std::vector<ScriptStep> steps_;
    size_t next_ = 0;
    uint64_t wait_left_ms_ = 0;
};

// Installs the process's input source once (first form or dialog).
void start_screen_input();
// True when input has a source that can end (a script or a window).
bool screen_input_started();
// The desktop window full screen or back; nothing without one.
void set_desktop_full_screen(bool on);

}  // namespace zal
