/*
 * Tests the fault guard: a processor fault or a runtime error raised inside a built-in either ends
 * the procedure with a printed report or, inside TRY, is stored in ERROR% and execution goes on.
 * The fixture installs the guard and creates ERROR% and LASTERROR%, with ERROR% empty.
 * run_captured returns what a run prints, so reports can be matched. Statements that were skipped
 * read -12345 in these checks.
 */
#include "vm_fixture.h"
#include "vm/fault_guard.h"

namespace zal::testing {

// A built-in with a bug: writes to address 8.
static void faulty_builtin(Node*) {
    // volatile keeps the write to address 8, whose fault is reported as "Access violation at 0x8".
    static volatile uintptr_t address = 8;
    *reinterpret_cast<volatile int*>(address) = 1;
}

// Raises a runtime error through the reporting path, with the message formatted from its
// arguments.
static void raising_builtin(Node*) { report_runtime_error(false, "Variable %s has not been defined!", "X$"); }

class FaultTest : public VmTest {
protected:
    Program p;
    Var* error = nullptr;
    void SetUp() override {
        VmTest::SetUp();
        install_fault_guard();
        error = create_variable(nullptr, "ERROR%", true);
        create_variable(nullptr, "LASTERROR%", true);
        set_value(error, nullptr, 0, nullptr, 0);
    }
    std::string error_text() { return error->data ? static_cast<const char*>(error->data) : ""; }
    std::string run_captured(Node* start) {
        ::testing::internal::CaptureStdout();
        p.run(start);
        return ::testing::internal::GetCapturedStdout();
    }
};

TEST_F(FaultTest, FaultInABuiltinEndsTheProcedureAndTheProcessGoesOn) {
    Node* f = p.proc("BROKEN(0,0)");
    p.builtin(faulty_builtin);
    p.pushint(1);
    p.store("AFTER_FAULT$");
    p.end();
    Node* main = p.proc("MAIN(0,0)");
    p.node(NK_CALL, "BROKEN", 0, f);
    p.pushint(1);
    p.store("CALLER_WENT_ON$");
    p.end();
    std::string out = run_captured(main);
    EXPECT_NE(out.find("[ZAL Runtime Error]"), std::string::npos);
    // The report names the procedure, then gives the fault; BROKEN stops there, MAIN goes on, and
    // no guard is left set.
    EXPECT_NE(out.find("(BROKEN(0,0))\nAccess violation at 0x8"), std::string::npos) << out;
    EXPECT_EQ(p.number("AFTER_FAULT$"), -12345);
    EXPECT_EQ(p.number("CALLER_WENT_ON$"), 1);
    EXPECT_EQ(t_guard, nullptr);
}

TEST_F(FaultTest, TryCatchesAFaultAndResumesAtTheHandler) {
    // TRY: fault; SKIPPED$ = 1  EXCEPT: HANDLED$ = 1
    Node* main = p.proc("MAIN(0,0)");
    Node* open = p.node(NK_TRY);
    p.builtin(faulty_builtin);
    p.pushint(1);
    p.store("SKIPPED$");
    Node* jump_over = p.node(NK_BRANCH);
    Node* handler_marker = p.node(NK_EXPECT);
    p.pushint(1);
    p.store("HANDLED$");
    Node* close = p.node(NK_EXCEPT);
    p.pushint(1);
    p.store("AFTER$");
    p.end();
    // TRY's target is the handler marker; on the path with no fault, BRANCH jumps over the handler
    // to EXCEPT.
    open->target = handler_marker;
    jump_over->target = close;
    std::string out = run_captured(main);
    // Inside TRY nothing is printed; the message goes to ERROR% and the try depth returns to 0.
    EXPECT_EQ(out, "");
    EXPECT_EQ(p.number("SKIPPED$"), -12345);
    EXPECT_EQ(p.number("HANDLED$"), 1);
    EXPECT_EQ(p.number("AFTER$"), 1);
    EXPECT_EQ(error_text(), "Access violation at 0x8");
    EXPECT_EQ(vm.try_depth, 0u);
}

TEST_F(FaultTest, FaultInACalledProcedureUnwindsToTheTryOfItsCaller) {
    Node* f = p.proc("BROKEN(0,0)");
    p.builtin(faulty_builtin);
    p.end();
    Node* main = p.proc("MAIN(0,0)");
    Node* open = p.node(NK_TRY);
    p.node(NK_CALL, "BROKEN", 0, f);
    p.pushint(1);
    p.store("SKIPPED$");
    Node* jump_over = p.node(NK_BRANCH);
    Node* handler_marker = p.node(NK_EXPECT);
    p.pushint(1);
    p.store("HANDLED$");
    Node* close = p.node(NK_EXCEPT);
    p.end();
    // The fault in BROKEN unwinds to MAIN's TRY, and the pending exception is cleared.
    open->target = handler_marker;
    jump_over->target = close;
    std::string out = run_captured(main);
    EXPECT_EQ(out, "");
    EXPECT_EQ(p.number("SKIPPED$"), -12345);
    EXPECT_EQ(p.number("HANDLED$"), 1);
    EXPECT_EQ(vm.exception_pending, 0);
}

TEST_F(FaultTest, ErrorInsideTryIsStoredAndExecutionContinues) {
    Node* main = p.proc("MAIN(0,0)");
    Node* open = p.node(NK_TRY);
    p.builtin(raising_builtin);
    p.pushint(1);
    p.store("NEXT_RAN$");
    Node* close = p.node(NK_EXCEPT);
    p.end();
    // The target is EXCEPT itself, so after the error the next statement still runs.
    open->target = close;
    std::string out = run_captured(main);
    EXPECT_EQ(out, "");
    EXPECT_EQ(p.number("NEXT_RAN$"), 1);
    std::string text = error_text();
    // The stored text starts with a header of application, file, procedure, opcode and position,
    // then the message after a blank line.
    EXPECT_EQ(text.rfind("App: TEST\nFile:TEST\nProc: MAIN(0,0)\nOpcode: INTERNALCALL\nChar/Line/Offset: 1, ", 0), 0u)
        << text;
    EXPECT_NE(text.find("\n\nVariable X$ has not been defined!"), std::string::npos);
}

TEST_F(FaultTest, ReturnInsideTryRestoresTheTryDepth) {
    Node* f = p.proc("LEAVES(0,0)");
    Node* open = p.node(NK_TRY);
    p.mark();
    p.node(NK_RETURN);
    Node* close = p.node(NK_EXCEPT);
    p.end();
    open->target = close;
    Node* main = p.proc("MAIN(0,0)");
    p.node(NK_CALL, "LEAVES", 0, f);
    p.builtin(raising_builtin);
    p.end();
    std::string out = run_captured(main);
    // RETURN from inside TRY brings the depth back to 0, so the later error outside it is printed.
    EXPECT_EQ(vm.try_depth, 0u);
    EXPECT_NE(out.find("has not been defined"), std::string::npos) << "the later error is reported, not swallowed";
}

TEST_F(FaultTest, ReportWithoutNodeShowsOnlyApplicationAndMessage) {
    vm.app = p.app;
    vm.node = nullptr;
    // With no current node, the header has only the application name.
    EXPECT_EQ(compose_runtime_diagnostic("boom"), "App: TEST\n\nboom");
}

TEST_F(FaultTest, ErrorTextMovesToLastErrorAtTheNextCall) {
    // Text left in ERROR% from before is moved to LASTERROR% when a procedure runs.
    set_error_text("old failure");
    Node* main = p.proc("MAIN(0,0)");
    p.end();
    p.run(main);
    Var* last = find_in_list(g_shared_list, "LASTERROR%");
    ASSERT_NE(last->data, nullptr);
    EXPECT_STREQ(static_cast<char*>(last->data), "old failure");
}

TEST(ExceptionNames, MapTheProcessorCodes) {
    EXPECT_STREQ(exception_name(0xC0000005u), "Access violation");
    EXPECT_STREQ(exception_name(0xC0000094u), "Integer divide by 0");
    EXPECT_STREQ(exception_name(0xC0000096u), "Priviledged instruction");
    // Codes without a name of their own get the general name.
    EXPECT_STREQ(exception_name(0x12345u), "Floating point, or software exception");
}

}  // namespace zal::testing
