// The main loop and the message built-ins: programs that stay loaded keep
// the loop running until they are released, by the release message or
// from another thread; processmessages and handlemessage pump the queue.
#include <future>
#include <thread>
#include "host/shutdown.h"
#include "loader_fixture.h"
#include "platform/arena.h"
#include "ui/message_queue.h"

namespace zal::test {
namespace {

const char* const kStaying = "FUNC WINMAIN RETURN 1; END;\n";

uint32_t handle_of(App* app) { return static_cast<uint32_t>(arena::address_of(app)); }

// Runs the loop on its own thread; false when it is still running after 5 s.
bool loop_ends() {
    auto done = std::async(std::launch::async, run_message_loop_while_loaded);
    return done.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
}

TEST_F(LoaderTest, MainLoopRunsUntilTheReleaseMessageArrives) {
    App* app = load(write("stay.zal", kStaying));
    ASSERT_NE(app, nullptr);
    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        post_queued_message(0, kReleaseProgramMessage, handle_of(app), 0);
    });
    EXPECT_TRUE(loop_ends());
    poster.join();
    EXPECT_FALSE(app_is_loaded(app));
}

TEST_F(LoaderTest, MainLoopEndsWhenAnotherThreadFreesTheProgram) {
    App* app = load(write("stay.zal", kStaying));
    ASSERT_NE(app, nullptr);
    std::thread freer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        app_free(app);
    });
    EXPECT_TRUE(loop_ends());
    freer.join();
}

TEST_F(LoaderTest, HandleMessageTakesOneAndProcessMessagesTakesAll) {
    App* first = load(write("one.zal", kStaying));
    App* second = load(write("two.zal", kStaying));
    App* third = load(write("three.zal", kStaying));
    ASSERT_TRUE(first && second && third);
    // A release naming no loaded program is dropped.
    post_queued_message(0, kReleaseProgramMessage, 12345, 0);
    post_queued_message(0, kReleaseProgramMessage, 0, handle_of(first));
    post_queued_message(0, kReleaseProgramMessage, handle_of(second), 0);
    post_queued_message(0, kReleaseProgramMessage, handle_of(third), 0);

    clear_shared("DONE%");
    load(write("pump.zal", "PROC MAIN\n  handlemessage();\n  handlemessage();\n  DONE% = 1;\nEND;\n"));
    EXPECT_EQ(shared("DONE%"), "1");
    EXPECT_FALSE(app_is_loaded(first));
    EXPECT_TRUE(app_is_loaded(second));

    load(write("pump_all.zal", "PROC MAIN\n  processmessages();\n  processmessages();\nEND;\n"));
    EXPECT_FALSE(app_is_loaded(second));
    EXPECT_FALSE(app_is_loaded(third));
    QueuedMessage left;
    EXPECT_FALSE(take_message(left, 0));
}

}  // namespace
}  // namespace zal::test
