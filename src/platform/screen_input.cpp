/*
 * Supplies the window system's input from a desktop window, from the steps of a ZAL_SCRIPT file,
 * or from both. start picks the mode once. After that, pump either forwards window events or, when
 * scripted, spends any pending wait and then runs the next step. Headless scripted runs switch to
 * a virtual clock, so script waits advance time without sleeping. Scripted runs print each message
 * box and answer it with its default button.
 */
#include "platform/screen_input.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/clock.h"
#include "platform/file_io.h"
#include "platform/message_box.h"
#include "platform/png_snapshot.h"
#include "platform/screen.h"
#include "platform/sdl_presenter.h"

namespace zal {

namespace {

SdlPresenter& presenter() {
    static SdlPresenter p;
    return p;
}

// Scripted runs are tests: message boxes are written and answered as
// headless runs do, in a real window too, so that nothing waits for a
// person.
class ScriptedMessageBox : public MessageBoxBackend {
public:
    int show(std::string_view title, std::string_view text, unsigned type) override {
        std::string line = "[" + std::string(title) + "] " + std::string(text) + "\n";
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fflush(stdout);
        return default_button_result(type);
    }
};

VirtualClock& script_clock() {
    static VirtualClock clock;
    return clock;
}

// Appends to out rather than replacing it; a read error partway ends the loop and still returns
// true with whatever was read.
bool read_whole_file(const char* path, std::string& out) {
    FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
    std::fclose(f);
    return true;
}

uint64_t real_ms() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

}  // namespace

void ScreenInput::start() {
    if (const char* path = std::getenv("ZAL_SCRIPT"); path && *path) {
        std::string text, error;
        // A script that cannot be used ends the input at once, so that a
        // test never waits for input that will not come.
        scripted_ = true;
        if (!read_whole_file(path, text)) std::fprintf(stderr, "ZAL_SCRIPT: cannot read %s\n", path);
        else if (!parse_input_script(text, steps_, error)) std::fprintf(stderr, "ZAL_SCRIPT: %s\n", error.c_str());
        // A read failure leaves error empty but steps_ was never filled, so in both failure cases
        // pump finds no step and returns false at once.
        if (!error.empty()) steps_.clear();
    }
    if (!is_headless()) windowed_ = presenter().open(device_screen(), screen_scale_setting());
    // The virtual clock is installed only without a window; with one, script waits are spent
    // pumping real events on the real clock.
    if (scripted_ && !windowed_) set_clock_source(&script_clock());
    if (scripted_) {
        static ScriptedMessageBox box;
        set_message_box_backend(&box);
    }
}

void ScreenInput::present() {
    if (windowed_) presenter().present(device_screen());
}

// Blocks on the desktop window's events (or sleeps) for up to wait_ms.
bool ScreenInput::wait_real(int wait_ms) {
    if (windowed_) return presenter().pump(wait_ms);
    if (wait_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(std::min(wait_ms, 20)));
    return true;
}

bool ScreenInput::pump(int wait_ms) {
    if (!scripted_) {
        if (!windowed_) {
            wait_real(wait_ms < 0 ? 20 : wait_ms);
            return true;
        }
        return presenter().pump(wait_ms);
    }
    if (windowed_ && !presenter().pump(0)) return false;
    // Steps run only while the program waits: what came before is handled
    // and painted by then.
    if (wait_ms == 0) return true;
    if (wait_left_ms_ > 0) {
        // A negative wait_ms means no limit, so the whole remaining wait is taken; with 500 ms
        // left and wait_ms 100, this call spends 100 and later calls spend the other 400.
        uint64_t slice = wait_ms < 0 ? wait_left_ms_ : std::min<uint64_t>(wait_left_ms_, static_cast<uint64_t>(wait_ms));
        if (windowed_) {
            uint64_t before = real_ms();
            if (!presenter().pump(static_cast<int>(slice))) return false;
            // Counts the real time the pump blocked. It counts at least 1 ms, so an early return
            // on an event still makes progress. It never counts more than is left, so the
            // subtraction below cannot wrap.
            slice = std::min<uint64_t>(std::max<uint64_t>(real_ms() - before, 1), wait_left_ms_);
        } else {
            script_clock().advance_ms(slice);
        }
        wait_left_ms_ -= slice;
        return true;
    }
    return run_step();
}

bool ScreenInput::run_step() {
    // Once every step has run, pump keeps returning false.
    if (next_ >= steps_.size()) return false;
    const ScriptStep& s = steps_[next_++];
    switch (s.op) {
        case ScriptStep::Tap:
            ws::inject_pointer(ws::WM_LBUTTONDOWN, s.x, s.y);
            ws::inject_pointer(ws::WM_LBUTTONUP, s.x, s.y);
            break;
        case ScriptStep::Press: ws::inject_pointer(ws::WM_LBUTTONDOWN, s.x, s.y); break;
        case ScriptStep::Move: ws::inject_pointer(ws::WM_MOUSEMOVE, s.x, s.y); break;
        case ScriptStep::Release: ws::inject_pointer(ws::WM_LBUTTONUP, s.x, s.y); break;
        case ScriptStep::Key:
            ws::set_key_modifiers(s.modifiers);
            ws::inject_key(s.key, true);
            // Control with a letter types its control character.
            if ((s.modifiers & 0x08) && s.key >= 'A' && s.key <= 'Z') ws::inject_char(static_cast<char16_t>(s.key - 'A' + 1));
            ws::inject_key(s.key, false);
            break;
        case ScriptStep::Text:
            ws::set_key_modifiers(0);
            for (char16_t ch : s.text) ws::inject_char(ch);
            break;
        // Only records the wait; later pumps spend it before the next step runs.
        case ScriptStep::Wait: wait_left_ms_ = s.ms; break;
        case ScriptStep::Snapshot:
            // Pushes the frame to the window first, if there is one, so the window shows what the
            // file records.
            present();
            if (!write_screen_png(device_screen(), s.name))
                std::fprintf(stderr, "ZAL_SCRIPT: line %d: cannot write %s\n", s.line, s.name.c_str());
            break;
        case ScriptStep::Quit: next_ = steps_.size(); return false;
    }
    return true;
}

namespace {
bool g_started = false;
}

void start_screen_input() {
    // Only the first call does anything; g_started stays true even when no source gets installed.
    if (g_started) return;
    g_started = true;
    static ScreenInput input;
    input.start();
    // Headless without a script, waits block on posted messages alone.
    if (input.active()) ws::set_input_source(&input);
}

bool screen_input_started() { return g_started; }

void set_desktop_full_screen(bool on) {
    if (presenter().is_open()) presenter().set_full_screen(on);
}

}  // namespace zal
