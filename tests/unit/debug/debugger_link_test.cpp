// The program's side of the debugger link: the breakpoint table and the
// command texts the debugger writes into the registry store.
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include "debug/breakpoint_table.h"
#include "debug/debugger_link.h"
#include "platform/registry_store.h"
#include "platform/text.h"

namespace zal {
namespace {

// Removed entries keep their place with an empty file name, so t.count can exceed the live
// entries. Only named entries with the wanted one_shot value are counted.
int live_entries(const BreakpointTable& t, uint8_t one_shot) {
    int n = 0;
    for (int i = 0; i < t.count; ++i) n += !t.entries[i].file.empty() && t.entries[i].one_shot == one_shot;
    return n;
}

// Toggling the same file and line again removes that entry. The next breakpoint fills the freed
// first entry instead of growing the table, so count stays 2.
TEST(BreakpointTable, TogglingTwiceRemovesAndTheFreeEntryIsReused) {
    BreakpointTable t;
    toggle_breakpoint(t, "main.zal", 10, 0);
    toggle_breakpoint(t, "main.zal", 12, 0);
    toggle_breakpoint(t, "main.zal", 10, 0);
    EXPECT_EQ(live_entries(t, 0), 1);
    toggle_breakpoint(t, "other.zal", 3, 0);
    EXPECT_EQ(t.count, 2);   // took the freed first entry
    EXPECT_EQ(t.entries[0].file, "other.zal");
}

// A one-shot breakpoint is removed by the hit that takes it, while a permanent one answers every
// time. File names must match exactly.
TEST(BreakpointTable, OneShotHitIsTakenOnce) {
    BreakpointTable t;
    toggle_breakpoint(t, "main.zal", 7, 1);
    EXPECT_TRUE(take_breakpoint_hit(t, "main.zal", 7));
    EXPECT_FALSE(take_breakpoint_hit(t, "main.zal", 7));
    toggle_breakpoint(t, "main.zal", 8, 0);
    EXPECT_TRUE(take_breakpoint_hit(t, "main.zal", 8));
    EXPECT_TRUE(take_breakpoint_hit(t, "main.zal", 8));   // permanent
    EXPECT_FALSE(take_breakpoint_hit(t, "MAIN.ZAL", 8));  // names compare exactly
}

// b.zal's one-shot was the last entry, so dropping it shrinks count from 3 to 2. Dropping a.zal's
// one-shot then leaves only the permanent entry live.
TEST(BreakpointTable, DroppingOneShotsKeepsPermanentOnesAndShrinksTheCount) {
    BreakpointTable t;
    toggle_breakpoint(t, "a.zal", 1, 0);
    toggle_breakpoint(t, "a.zal", 2, 1);
    toggle_breakpoint(t, "b.zal", 2, 1);
    drop_one_shot_breakpoints(t, "b.zal");
    EXPECT_EQ(t.count, 2);
    drop_one_shot_breakpoints(t, "a.zal");
    EXPECT_EQ(live_entries(t, 1), 0);
    EXPECT_EQ(live_entries(t, 0), 1);
}

// Once kMaxBreakpoints entries are set, a further toggle is ignored, and its line never hits.
TEST(BreakpointTable, AFullTableRefusesMore) {
    auto t = std::make_unique<BreakpointTable>();
    for (int i = 0; i < kMaxBreakpoints; ++i) toggle_breakpoint(*t, "f.zal", i + 1, 0);
    toggle_breakpoint(*t, "f.zal", 5000, 0);
    EXPECT_EQ(t->count, kMaxBreakpoints);
    EXPECT_FALSE(take_breakpoint_hit(*t, "f.zal", 5000));
}

// Each test gets a fresh registry store under a temporary folder named by ZAL_REGISTRY. RUNNING is
// set to 1 there, and the breakpoint table and debugger state are reset.
class DebuggerService : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/zal-debug-test-XXXXXX";
        folder_ = mkdtemp(pattern);
        setenv("ZAL_REGISTRY", (folder_ + "/registry").c_str(), 1);
        registry_create_key(kDebuggerKey);
        registry_set_text(kDebuggerKey, "RUNNING", u"1");
        clear_breakpoints(g_breakpoints);
        g_debugger = DebuggerState{};
    }
    void TearDown() override {
        registry_delete_key(kDebuggerKey);
        std::string command = "rm -rf '" + folder_ + "'";
        (void)std::system(command.c_str());
    }
    // Writes a command text into the IDE value, then runs one service pass for main.zal. The
    // result tells whether the pass released the program.
    bool serve(const char* command, bool stopped) {
        registry_set_text(kDebuggerKey, "IDE", narrow_to_wide(command));
        return debugger_service("main.zal", stopped);
    }
    std::string runtime() {
        std::u16string text;
        registry_get_text(kDebuggerKey, "RUNTIME", text);
        return wide_to_narrow(text);
    }
    std::string folder_;
};

// A served command is removed from the store. A BREAK given as Main.zal sets a breakpoint that
// matches main.zal, a second BREAK on it removes it, and an empty IDE value does nothing.
TEST_F(DebuggerService, EachCommandTextIsTakenOnce) {
    EXPECT_FALSE(serve("BREAK|Main.zal|10", false));
    EXPECT_FALSE(registry_value_exists(kDebuggerKey, "IDE"));
    EXPECT_TRUE(take_breakpoint_hit(g_breakpoints, "main.zal", 10));
    serve("BREAK|main.zal|10", false);
    EXPECT_FALSE(take_breakpoint_hit(g_breakpoints, "main.zal", 10));
    EXPECT_FALSE(debugger_service("main.zal", false));   // no command: nothing happens
}

// STEPOVER, STEPINTO and RUNTO act only while the program is stopped, and RUN releases it either
// way. A RUNTO without a line is refused.
TEST_F(DebuggerService, StepsAndRunToOnlyWhileStopped) {
    struct Case {
        const char* command;
        bool stopped;
        bool released;
        uint32_t step_mode;
    } cases[] = {
        {"STEPOVER", false, false, STEP_RUN},
        {"STEPINTO", false, false, STEP_RUN},
        {"RUNTO|main.zal|5", false, false, STEP_RUN},
        {"STEPOVER", true, true, STEP_OVER},
        {"STEPINTO", true, true, STEP_INTO},
        {"RUN", false, true, STEP_RUN},
        {"RUNTO|main.zal", true, false, STEP_RUN},   // without its line
    };
    for (const Case& c : cases) {
        g_debugger.step_mode = STEP_RUN;
        EXPECT_EQ(serve(c.command, c.stopped), c.released) << c.command;
        EXPECT_EQ(g_debugger.step_mode, c.step_mode) << c.command;
    }
    EXPECT_EQ(g_breakpoints.count, 0);
    // A RUNTO while stopped releases the program and leaves a one-shot breakpoint at its line,
    // which the first hit takes.
    EXPECT_TRUE(serve("RUNTO|Main.zal|5", true));
    EXPECT_TRUE(take_breakpoint_hit(g_breakpoints, "main.zal", 5));
    EXPECT_FALSE(take_breakpoint_hit(g_breakpoints, "main.zal", 5));
}

// STACK writes its reply into RUNTIME, here with a count of 0 for an empty stack. LOCALSTACK
// without a frame writes nothing, so the earlier reply stays.
TEST_F(DebuggerService, OneViewAnswersWithItsLineCount) {
    EXPECT_FALSE(serve("STACK|0", false));
    EXPECT_EQ(runtime(), "\nVAR\n0");   // no program: an empty stack
    EXPECT_FALSE(serve("LOCALSTACK", false));   // without a frame: no view, no reply
    EXPECT_EQ(runtime(), "\nVAR\n0");
}

// Without RUNNING, a service pass removes RUNTIME and ends the process with code 0. EXPECT_EXIT
// runs each call in a child process.
TEST_F(DebuggerService, AProgramWhoseDebuggerIsGoneEnds) {
    registry_set_text(kDebuggerKey, "RUNTIME", u"\nBREAK\nmain.zal\n3");
    registry_delete_value(kDebuggerKey, "RUNNING");
    EXPECT_EXIT(debugger_service("main.zal", true), ::testing::ExitedWithCode(0), "");
    EXPECT_FALSE(registry_value_exists(kDebuggerKey, "RUNTIME"));
    // A stopped program whose key was taken away cannot be released either.
    registry_delete_key(kDebuggerKey);
    EXPECT_EXIT(debugger_service("main.zal", true), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace zal
