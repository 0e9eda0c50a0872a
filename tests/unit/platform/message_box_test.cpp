/*
 * Checks both paths of message_box. When headless (ZAL_HEADLESS is 1, or neither DISPLAY nor
 * WAYLAND_DISPLAY is set), it prints "[title] text" and a newline to standard output and answers
 * the button that the MB_DEFBUTTON flags pick. With a display, it hands the call to the installed
 * MessageBoxBackend and returns that answer.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/message_box.h"

namespace zal {
namespace {

TEST(MessageBox, HeadlessWritesOneLineAndAnswersTheDefaultButton) {
    setenv("ZAL_HEADLESS", "1", 1);
    ASSERT_TRUE(is_headless());
    // Newlines inside the text are printed as they are. A default-button flag beyond the type's
    // buttons falls back to the first button, and the unlisted type 0x0F still answers IDOK.
    struct Case {
        const char* title;
        const char* text;
        unsigned type;
        int result;
        const char* output;
    } cases[] = {
        {"Message", "sum=55", MB_OK, IDOK, "[Message] sum=55\n"},
        {"ZAL Runtime Error", "line 1\nline 2", MB_OKCANCEL | MB_ICONERROR, IDOK,
         "[ZAL Runtime Error] line 1\nline 2\n"},
        {"Q", "?", MB_YESNO | MB_DEFBUTTON2, IDNO, "[Q] ?\n"},
        {"Q", "?", MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL, "[Q] ?\n"},
        {"Q", "?", MB_OKCANCEL | MB_DEFBUTTON3, IDOK, "[Q] ?\n"},  // no third button: the first
        {"Q", "?", MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY, "[Q] ?\n"},
        {"", "", 0x0F, IDOK, "[] \n"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        int result = message_box(c.title, c.text, c.type);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output);
        EXPECT_EQ(result, c.result) << c.type;
    }
}

TEST(MessageBox, BackendIsUsedOnlyWithADisplay) {
    struct Recorder : MessageBoxBackend {
        int calls = 0;
        // Counts its calls and answers IDCANCEL, which differs from the headless answer IDOK for
        // MB_OKCANCEL, so each result shows which path ran.
        int show(std::string_view, std::string_view, unsigned) override { return ++calls, IDCANCEL; }
    } recorder;
    set_message_box_backend(&recorder);
    // ZAL_HEADLESS set to 0 leaves the decision to the display variables, and DISPLAY makes the
    // backend reachable.
    setenv("ZAL_HEADLESS", "0", 1);
    setenv("DISPLAY", ":99", 1);
    EXPECT_FALSE(is_headless());
    EXPECT_EQ(message_box("t", "x", MB_OKCANCEL), IDCANCEL);
    unsetenv("DISPLAY");
    // With both display variables gone, the box is headless even though ZAL_HEADLESS is 0.
    unsetenv("WAYLAND_DISPLAY");
    EXPECT_TRUE(is_headless());
    testing::internal::CaptureStdout();
    EXPECT_EQ(message_box("t", "x", MB_OKCANCEL), IDOK);
    testing::internal::GetCapturedStdout();
    // Only the first call, made while a display was set, reached the backend.
    EXPECT_EQ(recorder.calls, 1);
    set_message_box_backend(nullptr);
    setenv("ZAL_HEADLESS", "1", 1);
}

}  // namespace
}  // namespace zal
