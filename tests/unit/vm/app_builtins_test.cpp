/*
 * Tests the built-ins that find, describe, free and kill loaded applications, and those that start
 * a thread and wait. Each built-in takes its arguments from the VM stack and leaves its answer
 * there, so the tests push handles made with arena::address_of and pop the result. Applications
 * come from Program objects on the VmTest fixture. Once a test has unloaded an application, it
 * sets that Program's app pointer to null.
 */
#include <chrono>
#include <thread>
#include "vm_fixture.h"
#include "vm/app_builtins.h"
#include "vm/operators.h"
#include "vm/thread_builtins.h"

namespace zal::testing {

class AppBuiltinsTest : public VmTest {};

TEST_F(AppBuiltinsTest, FindAndDescribeLoadedApplications) {
    Program first("FIRST");
    Program second("SECOND");
    first.proc("MAIN(0,0)");
    first.end();
    vm.app = first.app;
    push_new_text("SECOND");
    bi_findapp(nullptr);
    // FINDAPP answers the address of the loaded application with exactly that name, and 0 when
    // only the case differs.
    EXPECT_EQ(pop_cell()->number, arena::address_of(second.app));
    push_new_text("second");
    bi_findapp(nullptr);
    EXPECT_EQ(pop_cell()->number, 0) << "names compare exactly";

    push_number(arena::address_of(first.app));
    bi_appname(nullptr);
    EXPECT_STREQ(static_cast<char*>(pop_cell()->data), "FIRST");
    push_number(arena::address_of(first.app));
    bi_appsize(nullptr);
    EXPECT_EQ(pop_cell()->number, first.app->code_size);
    EXPECT_GT(first.app->code_size, 0u);
    push_number(arena::address_of(first.app));
    bi_appbuffer(nullptr);
    EXPECT_EQ(pop_cell()->number, arena::address_of(first.app->code_buffer));

    // A made-up handle is answered with the failure result and changes nothing.
    push_number(4096);
    bi_appname(nullptr);
    // Unknown handles give an empty name, and FREEAPP on one leaves every application loaded.
    EXPECT_STREQ(static_cast<char*>(pop_cell()->data), "");
    push_number(4096);
    bi_freeapp(nullptr);
    EXPECT_TRUE(app_is_loaded(second.app));

    push_number(arena::address_of(second.app));
    bi_killapp(nullptr);   // no forms: unloaded at once
    EXPECT_FALSE(app_is_loaded(second.app));
    second.app = nullptr;
}

// FREEAPP on the running application lets MAIN run to its end, setting the flag, and the
// application is gone once the run returns.
TEST_F(AppBuiltinsTest, AnApplicationFreedByItsOwnCodeIsReleasedWhenItUnwinds) {
    Program p("SELF");
    Node* main = p.proc("MAIN(0,0)");
    p.pushint(arena::address_of(p.app));
    p.builtin(bi_freeapp);
    p.pushint(1);
    p.store("STILL_RUNNING%");
    p.end();
    Var* flag = create_variable(nullptr, "STILL_RUNNING%", true);
    flag->number = 0;
    p.run(main);
    EXPECT_EQ(flag->number, 1);
    EXPECT_FALSE(app_is_loaded(p.app));
    p.app = nullptr;
}

TEST_F(AppBuiltinsTest, CreatethreadRunsTheProcedureWithItsParameter) {
    Program p("THREADS");
    Node* body = p.proc("WORKER(1,1)");
    p.node(NK_PARMSPUSHVAR, "P$");
    p.pushvar("P$");
    p.store("FROM_THREAD%");
    p.end();
    Var* result = create_variable(nullptr, "FROM_THREAD%", true);
    result->number = 0;
    vm.app = p.app;
    vm.local_scope = p.app->globals;
    // Five arguments; the second is the procedure's start node, and the third, 42, arrives in
    // WORKER as P$.
    push_number(0);
    push_number(arena::address_of(body));
    push_number(42);
    push_number(0);
    push_number(0);
    bi_createthread(nullptr);
    EXPECT_GT(pop_cell()->number, 0);
    // Polls for up to 2 s (200 × 10 ms) for the thread to store its parameter.
    for (int i = 0; i < 200 && result->number != 42; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(result->number, 42);
    // Let the thread finish its last steps before the machine is reset.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

TEST_F(AppBuiltinsTest, DelayWaitsAtLeastItsMilliseconds) {
    Program p;
    vm.app = p.app;
    auto t0 = std::chrono::steady_clock::now();
    // DELAY takes its milliseconds from the stack; steady_clock is used because it never runs
    // backwards.
    push_number(20);
    bi_delay(nullptr);
    auto waited = std::chrono::steady_clock::now() - t0;
    EXPECT_GE(waited, std::chrono::milliseconds(20));
}

}  // namespace zal::testing
