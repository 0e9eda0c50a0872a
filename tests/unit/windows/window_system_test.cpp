/*
 * Exercises the window system directly. A fixture resets it, installs a VirtualClock as the time
 * source, and registers a class whose procedure logs messages into g_log; that procedure can also
 * destroy its own window on WM_USER. Tests create windows, then send, post or inject input. They
 * drain the queue with get_message and dispatch_message, then inspect the log, handles, focus,
 * invalid areas and screen pixels. Because the clock is virtual, timers and long presses fire only
 * when a test advances it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/gdi.h"
#include "platform/screen.h"
#include "platform/window_system.h"

namespace zal::ws {
namespace {

std::vector<std::pair<Handle, uint32_t>> g_log;
Handle g_destroy_self_on = 0;

intptr_t logging_proc(Handle w, uint32_t m, uintptr_t wp, intptr_t lp) {
    // Erase and paint are left out of the log, so counts in the tests see only other traffic.
    if (m != WM_ERASEBKGND && m != WM_PAINT) g_log.emplace_back(w, m);
    if (m == WM_USER && w == g_destroy_self_on) {
        destroy_window(w);
        // The record is still readable until this procedure returns.
        EXPECT_FALSE(is_window(w));
        // The 7 reaching the caller shows that send_message passes back the procedure's result
        // even though its window is gone.
        return 7;
    }
    return def_window_proc(w, m, wp, lp);
}

class WindowSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_window_system();
        set_input_source(nullptr);
        // Timers and the long-press delay read this clock, so nothing time-based happens until a
        // test advances it.
        set_clock_source(&clock);
        g_log.clear();
        g_destroy_self_on = 0;
        WindowClass cls;
        cls.name = "Test";
        cls.proc = logging_proc;
        // The class is registered as "Test", windows are created as "test", and registering "TEST"
        // fails, so class names match without regard to case.
        ASSERT_TRUE(register_class(cls));
    }
    void TearDown() override {
        reset_window_system();
        set_clock_source(nullptr);
    }
    Handle top(int x, int y, int w, int h) { return create_window(0, "test", u"", WS_VISIBLE, x, y, w, h, 0, 0); }
    bool logged(Handle w, uint32_t m) {
        for (auto& e : g_log)
            if (e.first == w && e.second == m) return true;
        return false;
    }
    void drain() {
        Message m;
        while (get_message(m, 0)) dispatch_message(m);
    }
    VirtualClock clock;
};

TEST_F(WindowSystemTest, MadeUpAndDestroyedHandlesGiveFailureResults) {
    Handle w = top(0, 0, 100, 100);
    ASSERT_NE(w, 0u);
    EXPECT_FALSE(register_class(WindowClass{"TEST", logging_proc}));
    EXPECT_EQ(create_window(0, "nosuchclass", u"", 0, 0, 0, 10, 10, 0, 0), 0u);
    EXPECT_EQ(create_window(0, "test", u"", WS_CHILD, 0, 0, 10, 10, 999, 1), 0u);   // no such parent
    EXPECT_TRUE(destroy_window(w));
    // A destroyed handle, one never issued, and 0 must each fail every call.
    for (Handle bad : {w, 999u, 0u}) {
        EXPECT_FALSE(is_window(bad));
        EXPECT_FALSE(destroy_window(bad));
        EXPECT_EQ(send_message(bad, WM_USER, 0, 0), 0);
        EXPECT_FALSE(show_window(bad, SW_SHOW));
        EXPECT_FALSE(set_window_text(bad, u"x"));
        EXPECT_FALSE(move_window(bad, 0, 0, 1, 1, true));
        if (bad) {   // 0 names the screen and the thread's own timers
            EXPECT_EQ(set_timer(bad, 1, 10), 0u);
            EXPECT_EQ(gdi::get_dc(bad), 0u);
        }
    }
    // A new window never takes the handle of a destroyed one.
    EXPECT_NE(top(0, 0, 10, 10), w);
}

TEST_F(WindowSystemTest, WindowDestroyedInsideItsOwnProcedureIsReleasedAfterReturn) {
    Handle w = top(0, 0, 50, 50);
    Handle child = create_window(0, "test", u"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, w, 5);
    g_destroy_self_on = w;
    // The child goes with its parent, and both receive WM_DESTROY.
    EXPECT_EQ(send_message(w, WM_USER, 0, 0), 7);
    EXPECT_FALSE(is_window(w));
    EXPECT_FALSE(is_window(child));
    EXPECT_TRUE(logged(w, WM_DESTROY));
    EXPECT_TRUE(logged(child, WM_DESTROY));
}

TEST_F(WindowSystemTest, PostedMessagesComeInOrderAfterSentOnesRanAtOnce) {
    Handle w = top(0, 0, 50, 50);
    drain();
    // The creation traffic is drained and cleared, so the log holds only the three test messages.
    g_log.clear();
    post_message(w, WM_USER + 1, 0, 0);
    send_message(w, WM_USER + 2, 0, 0);
    post_message(w, WM_USER + 3, 0, 0);
    // Only the sent message has run here; the two posted ones still wait in the queue.
    ASSERT_EQ(g_log.size(), 1u);
    drain();
    ASSERT_EQ(g_log.size(), 3u);
    // They then arrive in posting order, after the sent one at index 0.
    EXPECT_EQ(g_log[1].second, WM_USER + 1);
    EXPECT_EQ(g_log[2].second, WM_USER + 3);
}

TEST_F(WindowSystemTest, ZOrderFocusCaptureAndActivation) {
    Handle back = top(0, 0, 100, 100);
    Handle front = top(50, 50, 100, 100);
    // The newest top-level window becomes active and lies on top, so the overlap at (60, 60) is
    // its until the back window is activated.
    EXPECT_EQ(get_active_window(), front);
    EXPECT_EQ(window_from_point(60, 60), front);
    EXPECT_EQ(window_from_point(10, 10), back);
    set_active_window(back);
    EXPECT_EQ(window_from_point(60, 60), back);
    Handle child = create_window(0, "test", u"", WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, back, 3);
    EXPECT_EQ(window_from_point(15, 15), child);
    EXPECT_EQ(get_dialog_item(back, 3), child);
    set_focus(child);
    EXPECT_EQ(get_focus(), child);
    EXPECT_TRUE(logged(child, WM_SETFOCUS));
    show_window(back, SW_HIDE);
    EXPECT_EQ(get_active_window(), front);
    EXPECT_EQ(get_focus(), front);   // the focus follows the activation
    // Hiding the parent hides its child, and the front window does not reach (15, 15).
    EXPECT_EQ(window_from_point(15, 15), 0u);
    set_capture(front);
    EXPECT_EQ(get_capture(), front);
    destroy_window(front);
    // Destroying the capture window releases the capture.
    EXPECT_EQ(get_capture(), 0u);
    enable_window(child, false);
    EXPECT_FALSE(is_enabled(child));
}

TEST_F(WindowSystemTest, TimersFollowTheInjectedClock) {
    Handle w = top(0, 0, 50, 50);
    drain();
    set_timer(w, 9, 100);
    g_log.clear();
    drain();
    // The timer is set after the initial drain, so a drain with the clock unmoved must not fire
    // it.
    EXPECT_FALSE(logged(w, WM_TIMER));
    clock.advance_ms(100);
    drain();
    // After exactly 100 ms, one WM_TIMER and nothing else is logged.
    EXPECT_EQ(g_log.size(), 1u);
    EXPECT_TRUE(logged(w, WM_TIMER));
    EXPECT_TRUE(kill_timer(w, 9));
    // After kill_timer, even 500 ms more produce no message.
    clock.advance_ms(500);
    g_log.clear();
    drain();
    EXPECT_TRUE(g_log.empty());
}

TEST_F(WindowSystemTest, AHeldPressOrTheRightButtonAsksForAContextMenuOnce) {
    Handle w = top(0, 0, 100, 100);
    drain();
    auto context_menus = [&] {
        int n = 0;
        for (auto& e : g_log) n += e.first == w && e.second == WM_CONTEXTMENU;
        return n;
    };
    inject_pointer(WM_LBUTTONDOWN, 10, 10);
    // Held 599 ms, just short of the delay, the press asks nothing. The next millisecond reaches
    // 600, and a further second of holding must not ask a second time.
    clock.advance_ms(599);
    drain();
    EXPECT_EQ(context_menus(), 0);
    clock.advance_ms(1);
    drain();
    clock.advance_ms(1000);
    drain();
    EXPECT_EQ(context_menus(), 1);
    inject_pointer(WM_LBUTTONUP, 10, 10);
    inject_pointer(WM_LBUTTONDOWN, 10, 10);
    inject_pointer(WM_MOUSEMOVE, 30, 10);   // a drag is no long press
    clock.advance_ms(700);
    drain();
    EXPECT_EQ(context_menus(), 1);
    inject_pointer(WM_LBUTTONUP, 30, 10);
    // A right click asks at once, without waiting on the clock.
    inject_pointer(WM_RBUTTONDOWN, 20, 20);
    inject_pointer(WM_RBUTTONUP, 20, 20);
    drain();
    EXPECT_EQ(context_menus(), 2);
}

TEST_F(WindowSystemTest, InvalidAreasBecomeOnePaintMessageAndAreCoveredByWindowsAbove) {
    Handle back = top(0, 0, 100, 100);
    Handle front = top(50, 50, 40, 40);
    drain();
    // The initial drain painted both windows, so nothing is invalid yet.
    EXPECT_TRUE(find_window(back)->invalid.empty());
    Rect part{60, 60, 70, 70};
    invalidate_rect(back, &part, true);
    // The invalid part of the back window lies under the front window, so the front window is made
    // invalid too.
    EXPECT_FALSE(find_window(front)->invalid.empty());   // drawn again over the back window
    Rect away{0, 0, 10, 10};
    validate_rect(front, nullptr);
    // A part far from the front window leaves it valid. The back window's two invalid parts still
    // yield a single WM_PAINT.
    invalidate_rect(back, &away, false);
    EXPECT_TRUE(find_window(front)->invalid.empty());
    Message m;
    ASSERT_TRUE(get_message(m, 0));
    EXPECT_EQ(m.message, WM_PAINT);
    EXPECT_EQ(m.window, back);
    dispatch_message(m);
    // What the back window drew (its invalid area's bounding box reaches
    // under the front window) is drawn over again by the front window.
    ASSERT_TRUE(get_message(m, 0));
    EXPECT_EQ(m.window, front);
    dispatch_message(m);
    EXPECT_FALSE(get_message(m, 0));
}

TEST_F(WindowSystemTest, PaintFillsTheBackgroundAndTextIsDrawnInsideTheClip) {
    Handle w = top(0, 0, 100, 40);
    drain();
    Screen& s = device_screen();
    // After the initial paint, the window's area is white (0xFFFF).
    EXPECT_EQ(s.pixels[10 * s.width + 10], 0xFFFF);
    gdi::Handle dc = gdi::get_dc(w);
    gdi::Rect r{0, 0, 100, 40};
    gdi::draw_text(dc, u"Hello", r, gdi::DT_SINGLELINE | gdi::DT_VCENTER);
    int dark = 0, outside = 0;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            if (s.pixels[y * s.width + x] != 0xFFFF && s.pixels[y * s.width + x] != rgb565_from_color(gdi::kColorDesktop)) {
                if (x < 100 && y < 40) ++dark;
                else ++outside;
            }
    EXPECT_GT(dark, 20);
    EXPECT_EQ(outside, 0);
    gdi::TextSize size = gdi::text_extent(dc, u"Hello");
    EXPECT_GT(size.cx, 20);
    EXPECT_GE(size.cy, 12);
    EXPECT_TRUE(gdi::release_dc(w, dc));
    EXPECT_FALSE(gdi::release_dc(w, dc));
    // After its one release, the device context no longer draws, so fill_rect fails.
    EXPECT_FALSE(gdi::fill_rect(dc, r, gdi::get_stock_object(gdi::BLACK_BRUSH)));
}

}  // namespace
}  // namespace zal::ws
