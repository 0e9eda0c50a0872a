/*
 * Drives the message box window through scripted input and checks the button code it returns. Each
 * test installs a StepInput as the window system's input source and calls show_message_box_window.
 * Each time the box blocks waiting for input, StepInput runs one queued action. The actions inject
 * keys, or taps on the box's child windows, which button_at finds by scanning the top-level
 * windows for the box's class. Other checks are that the box is destroyed afterwards, that its
 * owner is disabled only while the box is up, and that a box opened from a paint handler does not
 * run that handler again.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/message_box.h"
#include "platform/screen.h"
#include "platform/window_system.h"
#include "ui/message_box_window.h"

namespace zal {
namespace {

// Input that runs one step each time the box waits (so everything before it
// is handled and painted), and ends after the last.
class StepInput : public ws::InputSource {
public:
    explicit StepInput(std::vector<std::function<void()>> steps) : steps_(std::move(steps)) {}
    // A zero wait is only a poll: it reports that input remains without running a step, so a step
    // runs only when the box really waits. Once every step has run, it returns false, and the box
    // then returns its default button, as the empty-steps case expects.
    bool pump(int wait_ms) override {
        if (next_ >= steps_.size()) return false;
        if (wait_ms == 0) return true;
        steps_[next_++]();
        return true;
    }

private:
    std::vector<std::function<void()>> steps_;
    size_t next_ = 0;
};

int run_box(unsigned type, std::vector<std::function<void()>> steps) {
    StepInput input(std::move(steps));
    // `input` lives in this stack frame, so it is installed only while the box is shown and
    // cleared before returning.
    ws::set_input_source(&input);
    int result = show_message_box_window("Title", "A question that is long enough to wrap onto a second line", type);
    ws::set_input_source(nullptr);
    return result;
}

void key(uint32_t vk) {
    ws::inject_key(vk, true);
    ws::inject_key(vk, false);
}

// The centre of the button whose label is drawn at the n-th of `count`
// places of the row, found by the window under the point.
ws::Handle button_at(int n) {
    for (ws::Handle top : ws::top_level_windows()) {
        ws::Window* w = ws::find_window(top);
        // Returns child n of the first open box, or 0 if no box is open or n is past its children.
        // The cases rely on child n being the n-th button: child 2 of an Abort/Retry/Ignore box
        // gives IDIGNORE.
        if (w && w->class_name == "zal_message_box" && n < static_cast<int>(w->children.size())) return w->children[n];
    }
    return 0;
}

void tap_button(int n) {
    ws::Rect r = ws::window_rect(button_at(n));
    // Press and release both land 5 pixels in from the button's top-left corner.
    ws::inject_pointer(ws::WM_LBUTTONDOWN, r.left + 5, r.top + 5);
    ws::inject_pointer(ws::WM_LBUTTONUP, r.left + 5, r.top + 5);
}

TEST(MessageBoxWindow, ButtonsKeysAndTheEndOfInputGiveTheirResults) {
    struct Case {
        const char* what;
        unsigned type;
        std::vector<std::function<void()>> steps;
        int expected;
    };
    // For example, Escape in a Yes/No box has no Cancel to press, so the input simply ends and the
    // default first button, Yes, is returned.
    std::vector<Case> cases = {
        {"Enter takes the default button", MB_YESNO | MB_DEFBUTTON2, {[] { key(ws::VK_RETURN); }}, IDNO},
        {"a tap on the first button", MB_YESNOCANCEL, {[] { tap_button(0); }}, IDYES},
        {"a tap on the last button", MB_ABORTRETRYIGNORE, {[] { tap_button(2); }}, IDIGNORE},
        {"the arrow moves the focus", MB_OKCANCEL, {[] { key(ws::VK_RIGHT); }, [] { key(ws::VK_RETURN); }}, IDCANCEL},
        {"Escape is Cancel", MB_YESNOCANCEL, {[] { key(ws::VK_ESCAPE); }}, IDCANCEL},
        {"Escape is OK when OK is alone", MB_OK | MB_ICONSTOP, {[] { key(ws::VK_ESCAPE); }}, IDOK},
        {"Escape does nothing without Cancel", MB_YESNO, {[] { key(ws::VK_ESCAPE); }}, IDYES},
        {"the end of input takes the default", MB_RETRYCANCEL | MB_DEFBUTTON2, {}, IDCANCEL},
    };
    for (Case& c : cases) {
        // Each case starts from an empty window system, so the later check that no top-level
        // window remains sees only what this box left.
        ws::reset_window_system();
        EXPECT_EQ(run_box(c.type, std::move(c.steps)), c.expected) << c.what;
        EXPECT_TRUE(ws::top_level_windows().empty()) << c.what << ": the box is destroyed";
    }
}

TEST(MessageBoxWindow, OwnerIsDisabledWhileTheBoxIsUpAndActiveAfter) {
    ws::reset_window_system();
    ws::WindowClass cls;
    cls.name = "Owner";
    cls.proc = ws::def_window_proc;
    ws::register_class(cls);
    ws::Handle owner = ws::create_window(0, "Owner", u"", ws::WS_VISIBLE, 0, 0, 100, 100, 0, 0);
    // No owner is passed to the box, so the test relies on the box taking the active window as its
    // owner and handing activation back to it.
    ws::set_active_window(owner);
    bool disabled_inside = false;
    // The first step only samples the owner's enabled state while the box waits; the second closes
    // the box with Enter.
    int result = run_box(MB_OK, {[&] { disabled_inside = !ws::is_enabled(owner); }, [] { key(ws::VK_RETURN); }});
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(disabled_inside);
    EXPECT_TRUE(ws::is_enabled(owner));
    EXPECT_EQ(ws::get_active_window(), owner);
    ws::reset_window_system();
}

int g_boxes_from_painting = 0;

// A window whose painting fails before it begins and reports it in a box,
// so that it stays invalid.
intptr_t failing_paint_proc(ws::Handle w, uint32_t m, uintptr_t wp, intptr_t lp) {
    if (m != ws::WM_PAINT) return ws::def_window_proc(w, m, wp, lp);
    ++g_boxes_from_painting;
    show_message_box_window("Error", "painting failed", MB_OK);
    return 0;
}

TEST(MessageBoxWindow, ABoxRaisedByPaintingDoesNotRepaintItsCause) {
    ws::reset_window_system();
    ws::WindowClass cls;
    cls.name = "FailingPaint";
    cls.proc = failing_paint_proc;
    ws::register_class(cls);
    ws::create_window(0, "FailingPaint", u"", ws::WS_VISIBLE, 0, 0, 100, 100, 0, 0);
    g_boxes_from_painting = 0;
    // The nested box raised by painting reads the same StepInput. After the three empty steps,
    // input ends, both boxes take their default OK, and the count shows the failing paint handler
    // ran exactly once.
    EXPECT_EQ(run_box(MB_OK, {[] {}, [] {}, [] {}}), IDOK);
    EXPECT_EQ(g_boxes_from_painting, 1);
    ws::reset_window_system();
}

}  // namespace
}  // namespace zal
