/*
 * Drives hand-built node chains through the run loop. It checks procedure entry and exit, how an
 * exit and recursion treat levels, scopes and save marks, and how FOR, IF, PUSHCASE, DROPFCTSTACK
 * and FOREACH steer the chain. Tests wire each jump by setting its target to the node just before
 * the one that should run next. They then run the procedure and read the globals it left, where
 * -12345 means the variable was never stored.
 */
#include <vector>
#include "vm_fixture.h"
#include "vm/node_handlers.h"
#include "core/foreach.h"
#include "core/list_ops.h"
#include "host/builtin_registration.h"
#include "registry/builtin_bind.h"
#include "vm/operator_builtins.h"
#include "vm/procedure_builtins.h"

namespace zal::testing {

class RunLoopTest : public VmTest {
protected:
    Program p;
};

// A bare STARTPROC/ENDPROC pair must leave the stack top, the stop flag and the call depth as they
// were.
TEST_F(RunLoopTest, EmptyProcedureRunsOnlyEndproc) {
    Node* main = p.proc("MAIN(0,0)");
    p.end();
    Cell* top = p.app->stack_top;
    p.run(main);
    EXPECT_EQ(p.app->stack_top, top);
    EXPECT_EQ(vm.stop, 0);
    EXPECT_EQ(p.app->call_depth, 0u);
}

TEST_F(RunLoopTest, ExitEndsEveryLevelOfItsApplicationOnly) {
    // MAIN calls A calls B calls C; C exits. Nothing after a call runs.
    Node* c = p.proc("C(0,0)");
    p.builtin(node_exit);
    p.pushint(1);
    p.store("AFTER_EXIT$");
    p.end();
    Node* b = p.proc("B(0,0)");
    p.node(NK_CALL, "C", 0, c);
    p.pushint(1);
    p.store("AFTER_C$");
    p.end();
    Node* a = p.proc("A(0,0)");
    p.node(NK_CALL, "B", 0, b);
    p.pushint(1);
    p.store("AFTER_B$");
    p.end();
    p.run(a);
    EXPECT_EQ(p.number("AFTER_EXIT$"), -12345);
    EXPECT_EQ(p.number("AFTER_C$"), -12345);
    EXPECT_EQ(p.number("AFTER_B$"), -12345);
    // Once the outermost level of the exiting application is left, vm.exiting_app must be cleared.
    EXPECT_EQ(vm.exiting_app, nullptr);

    // Another application calling into the exiting one continues.
    Program caller("CALLER");
    Node* entry = caller.proc("MAIN(0,0)");
    caller.mark();
    // bi_call takes the application and the procedure as addresses pushed after the mark. The
    // DROPFCTSTACK that keeps 0 then clears what the call left, and CONTINUED$ shows that the
    // caller's chain went on.
    caller.pushint(arena::address_of(p.app));
    caller.pushint(arena::address_of(a));
    caller.builtin(bi_call);
    caller.node(NK_DROPFCTSTACK, nullptr, 0);
    caller.pushint(1);
    caller.store("CONTINUED$");
    caller.end();
    caller.run(entry);
    EXPECT_EQ(caller.number("CONTINUED$"), 1);
    // AFTER_B$ still unset shows that the exit in C again ended every level down to A.
    EXPECT_EQ(p.number("AFTER_B$"), -12345);
}

TEST_F(RunLoopTest, RecursionGetsFreshScopesAndReusesThem) {
    // F(N$): if N$ > 0 then F(N$ - 1); records the scope of each level.
    Node* f = p.proc("F(1,0)");
    p.node(NK_PARMSPUSHVAR, "N$");
    p.pushvar("N$");
    Node* test = p.node(NK_GT2, nullptr, 0);
    (void)test;
    Node* jump = p.node(NK_IF);
    p.mark();
    p.pushvar("N$");
    p.node(NK_SUB2, nullptr, 1);
    p.node(NK_CALL, "F", 0, f);
    p.node(NK_DROPFCTSTACK, nullptr, 0);
    Node* done = p.end();
    jump->target = done->prev;   // continue at ENDPROC
    vm.app = p.app;
    vm.local_scope = p.app->globals;
    set_save_mark();
    push_number(3);
    // The argument 3 is pushed after a save mark, and run_procedure hands it to the
    // NK_PARMSPUSHVAR that fills N$.
    run_procedure(p.app, f, nullptr);
    release_save_mark();
    int scopes = 0;
    // Levels N$ = 3, 2, 1 and 0 each leave a scope in the recycle chain, giving 4. Each scope must
    // be out of use, with its N$ reset to 0.
    for (RecycledScope* r = f->recycled; r; r = r->next_same_proc) {
        ++scopes;
        EXPECT_EQ(r->in_use, 0);
        Var* n = find_in_list(r->head, "N$");
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->number, 0) << "scopes are reset after use";
    }
    EXPECT_EQ(scopes, 4);
    // A second run finds every scope it needs in the recycle chain.
    set_save_mark();
    push_number(2);
    run_procedure(p.app, f, nullptr);
    release_save_mark();
    scopes = 0;
    for (RecycledScope* r = f->recycled; r; r = r->next_same_proc) ++scopes;
    // A run with 2 needs only three levels, and the chain still holds 4, so no scope was added.
    EXPECT_EQ(scopes, 4);
}

TEST_F(RunLoopTest, RecursionReadsEachLevelsOwnLocalsAfterTheCall) {
    // F(N$): IF N$ > 0: R$ = F(N$ - 1); RETURN R$ * 10 + N$; ELSE RETURN 0.
    // N$ and R$ are read after the inner call returned, from the outer scope.
    Node* f = p.proc("F(1,1)");
    p.node(NK_PARMSPUSHVAR, "N$");
    p.pushvar("N$");
    p.node(NK_GT2, nullptr, 0);
    Node* jump = p.node(NK_IF);
    p.mark();
    p.pushvar("N$");
    p.node(NK_SUB2, nullptr, 1);
    p.node(NK_CALL, "F", 0, f);
    // Keeping 1 leaves exactly the callee's return value for the store into R$.
    p.node(NK_DROPFCTSTACK, nullptr, 1);
    p.store("R$");
    p.mark();
    p.pushvar("R$");
    p.node(NK_MUL2, nullptr, 10);
    p.pushvar("N$");
    p.builtin(op_add);
    Node* return_sum = p.node(NK_RETURN);
    p.mark();
    p.pushint(0);
    p.node(NK_RETURN);
    p.end();
    // When the test is false, the run continues after the RETURN of the sum, at the mark that
    // begins the RETURN 0 branch.
    jump->target = return_sum;
    vm.app = p.app;
    vm.local_scope = p.app->globals;
    std::vector<Var*> records;
    for (double n : {4.0, 3.0, 4.0}) {
        set_save_mark();
        push_number(n);
        run_procedure(p.app, f, nullptr);
        release_save_mark();
        // Starting with 4, the levels return 0, 1, 12, 123 and 1234, each R$ * 10 + N$. Starting
        // with 3, the result stops at 123.
        EXPECT_EQ(pop_cell()->number, n == 4 ? 1234 : 123);
        std::vector<Var*> now;
        for (RecycledScope* r = f->recycled; r; r = r->next_same_proc)
            for (Var* v = r->head->next; v; v = v->next) now.push_back(v);
        if (records.empty()) {
            records = now;
        } else {
            EXPECT_EQ(now, records) << "later calls reuse the records, none are created";
        }
    }
    // Levels 4 down to 0 give five N$ records, and only the four levels that recurse store R$,
    // giving 9.
    EXPECT_EQ(records.size(), 9u) << "N$ in five levels, R$ in the four that call";
}

TEST_F(RunLoopTest, DeepRecursionWorksBeyondTheMarkTable) {
    // F(N$): if N$ > 0 then F(N$ - 1) else DEPTH_REACHED$ = 1
    Node* f = p.proc("F(1,0)");
    p.node(NK_PARMSPUSHVAR, "N$");
    p.pushvar("N$");
    p.node(NK_GT2, nullptr, 0);
    Node* jump = p.node(NK_IF);
    p.mark();
    p.pushvar("N$");
    p.node(NK_SUB2, nullptr, 1);
    p.node(NK_CALL, "F", 0, f);
    p.node(NK_DROPFCTSTACK, nullptr, 0);
    Node* skip = p.node(NK_BRANCH);
    Node* at_zero = p.pushint(1);
    // At zero, the IF continues at the PUSHINT 1 that feeds the assignment to REACHED%. After a
    // call, the BRANCH skips that pair and goes to ENDPROC.
    jump->target = at_zero->prev;
    p.node(NK_ASSIGN2, "REACHED%");
    Node* last = p.end();
    skip->target = last->prev;
    // REACHED% is created before the run and is read afterwards through the returned pointer.
    Var* reached = create_variable(nullptr, "REACHED%", true);
    ASSERT_NE(reached, nullptr);
    vm.app = p.app;
    vm.local_scope = p.app->globals;
    set_save_mark();
    // Each of the 3000 nested calls sets a mark before calling, and the mark count must fall back
    // to 0 once all of them return.
    push_number(3000);
    run_procedure(p.app, f, nullptr);
    release_save_mark();
    EXPECT_EQ(reached->number, 1);
    EXPECT_EQ(p.app->save_mark_count, 0u);
}

// A procedure that calls itself without end must stop with the nested-calls message on standard
// output and leave call_depth at 0.
TEST_F(RunLoopTest, RunawayRecursionIsReportedNotCrashed) {
    Node* f = p.proc("F(0,0)");
    p.node(NK_CALL, "F", 0, f);
    p.end();
    ::testing::internal::CaptureStdout();
    p.run(f);
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Too many nested procedure calls"), std::string::npos);
    EXPECT_EQ(p.app->call_depth, 0u);
}

// The fields state the expected outcome. passes counts the body runs, which the guard in the body
// stops at 20, and last is I$ after the loop is left.
struct ForCase {
    double start, end, step;
    bool has_step;
    int passes;      // body runs
    double last;     // loop variable after the loop
};

class ForLoopTest : public RunLoopTest, public ::testing::WithParamInterface<ForCase> {};

TEST_P(ForLoopTest, CountsAsSpecified) {
    const ForCase& c = GetParam();
    // FOR I$ = start TO end [STEP step]: COUNT$ += 1 (stopped after 20 passes)
    Node* main = p.proc("MAIN(0,0)");
    p.node(NK_INITFOR);
    Node* head = p.mark();
    p.pushvar("I$");
    p.pushint(c.start);
    p.pushint(c.end);
    if (c.has_step) p.pushint(c.step);
    Node* loop = p.node(NK_FOR);
    p.pushint(1);
    p.node(NK_ADDEQ2, "COUNT$");
    p.pushvar("COUNT$");
    p.node(NK_LT2, nullptr, 20);
    Node* guard = p.node(NK_IF);
    // The jump back goes to head->prev, so each pass starts again at the mark and pushes the FOR
    // operands anew.
    p.node(NK_BRANCH, nullptr, 0, head->prev);
    Node* out = p.end();
    // Both the FOR exit and the guard's stop at 20 continue at ENDPROC.
    loop->target = out->prev;
    guard->target = out->prev;
    p.run(main);
    double count = p.number("COUNT$");
    // COUNT$ is never stored when the body never runs, so -12345 counts as zero passes.
    EXPECT_EQ(count == -12345 ? 0 : count, c.passes);
    EXPECT_EQ(p.number("I$"), c.last);
}

// Worked cases: 1 to 3 runs three times and leaves I$ at 4. 5 to 1 with no step still runs five
// times and ends at 0. Step 4 from 1 to 10 visits 1, 5 and 9 and ends at 13. A zero step from 5 to
// 1 never ends and is cut at 20.
INSTANTIATE_TEST_SUITE_P(Cases, ForLoopTest,
                         ::testing::Values(ForCase{1, 3, 0, false, 3, 4}, ForCase{5, 1, 0, false, 5, 0},
                                           ForCase{1, 10, 4, true, 3, 13}, ForCase{10, 1, -3, true, 4, -2},
                                           ForCase{1, 5, 0, true, 0, 1},          // step 0, start below end
                                           ForCase{5, 1, 0, true, 20, 5},         // step 0 runs until stopped
                                           ForCase{3, 1, 1, true, 0, 3}));

// Any pushed text takes the branch, even "" or "0". A number takes it unless it is exactly 0, so
// 0.5 and -1 both count as true.
TEST_F(RunLoopTest, IfTreatsAnyTextAsTrueAndZeroAsFalse) {
    struct Case {
        const char* text;
        double number;
        bool taken;
    } cases[] = {{"", 0, true}, {"0", 0, true}, {nullptr, 0, false}, {nullptr, 0.5, true}, {nullptr, -1, true}};
    for (const Case& c : cases) {
        Program q;
        Node* main = q.proc("MAIN(0,0)");
        if (c.text) q.pushstr(c.text); else q.pushint(c.number);
        Node* cond = q.node(NK_IF);
        q.pushint(1);
        q.store("TAKEN$");
        Node* end = q.end();
        cond->target = end->prev;
        q.run(main);
        EXPECT_EQ(q.number("TAKEN$") == 1, c.taken) << (c.text ? c.text : "number");
    }
}

TEST_F(RunLoopTest, DropFunctionStackNormalisesResults) {
    struct Case {
        int pushed;
        double keep;
        int left;
        double top;
    } cases[] = {{0, 0, 0, 0}, {0, 1, 1, 0}, {2, 1, 1, 10}, {1, 1, 1, 10}, {3, 0, 0, 0}};
    vm.app = p.app;
    Node drop{};
    for (const Case& c : cases) {
        Cell* base = p.app->stack_top;
        set_save_mark();
        for (int i = 0; i < c.pushed; ++i) push_number(10 * (i + 1));
        drop.number = c.keep;
        node_dropfctstack(&drop);
        EXPECT_EQ(static_cast<int>(p.app->stack_top->depth - base->depth), c.left);
        if (c.left) {
            EXPECT_EQ(p.app->stack_top->number, c.top);
        }
        // The top is reset by hand so that every case starts at the same base.
        p.app->stack_top = base;
    }
}

TEST_F(RunLoopTest, CaseTestJumpsToTheNextClauseUnlessAValueMatches) {
    // PULLCASE 0 <- "b"; clause ("a", 2) must not match; clause ("x", "b") matches.
    Node* main = p.proc("MAIN(0,0)");
    p.pushstr("b");
    p.node(NK_PULLCASE, nullptr, 0);
    p.pushstr("a");
    p.pushint(2);
    Node* first = p.node(NK_PUSHCASE, nullptr, 0);
    // aux is set to 2 because the clause has two values, "a" and 2.
    first->aux = 2;
    p.pushint(1);
    p.store("FIRST$");
    Node* skip1 = p.node(NK_BRANCH);
    Node* second_start = p.pushstr("x");
    first->target = second_start->prev;
    p.pushstr("b");
    Node* second = p.node(NK_PUSHCASE, nullptr, 0);
    second->aux = 2;
    p.pushint(1);
    p.store("SECOND$");
    Node* end = p.end();
    skip1->target = end->prev;
    second->target = end->prev;
    Cell* top = p.app->stack_top;
    p.run(main);
    EXPECT_EQ(p.number("FIRST$"), -12345);
    EXPECT_EQ(p.number("SECOND$"), 1);
    // The stack top must be back where it started, so neither the case value nor any clause value
    // is left behind.
    EXPECT_EQ(p.app->stack_top, top);
}

TEST_F(RunLoopTest, PrefixActionsWrapTheNodeRoutine) {
    // PUSHINT 0 with a jump-if-false prefix skips the store.
    Node* main = p.proc("MAIN(0,0)");
    Node* cond = p.pushint(0);
    // The original handler moves to inner and the prefix routine takes its place, so the pushed 0
    // makes it jump to the target.
    cond->inner = cond->handler;
    cond->handler = prefix_jump_if_false;
    p.pushint(1);
    p.store("SKIPPED$");
    Node* end = p.end();
    cond->target = end->prev;
    p.run(main);
    EXPECT_EQ(p.number("SKIPPED$"), -12345);
}

// A builtin call node is listed under the registered builtin's upper-case name, and kind names map
// both ways between kind and listing text.
TEST_F(RunLoopTest, ListingNameOfABuiltinCallIsTheBuiltinName) {
    register_builtins();
    Node* n = p.builtin(bound_handler("curproc"));
    ASSERT_NE(n->handler, nullptr);
    EXPECT_STREQ(node_listing_name(n), "CURPROC");
    EXPECT_STREQ(node_kind_name(NK_PUSHVARVAR), "PUSHVARVAR");
    EXPECT_EQ(node_kind_of_name("=3"), static_cast<uint32_t>(NK_ASSIGN3));
}

}  // namespace zal::testing

namespace zal::testing {

// Leaving a FOREACH by RETURN must leave no live loop state, neither in the global count nor
// attached to the FOREACH node.
TEST_F(RunLoopTest, ReturnInsideForeachLeavesNoIterationState) {
    Var* list = create_variable(p.app->globals, "L$", true);
    list_ensure(list);
    for (double v : {1.0, 2.0, 3.0}) list_append_value(list, nullptr, v, 0, nullptr);
    // F(): FOREACH L$: RETURN  (the loop is left on its first element)
    Node* f = p.proc("F(0,0)");
    p.node(NK_INITFOREACH);
    Node* head = p.mark();
    p.ref("L$");
    Node* loop = p.node(NK_FOREACH);
    p.mark();
    p.node(NK_RETURN);
    p.node(NK_BRANCH, nullptr, 0, head->prev);
    Node* end = p.end();
    loop->target = end->prev;
    int before = live_loop_state_count();
    p.run(f);
    EXPECT_EQ(live_loop_state_count(), before);
    EXPECT_EQ(loop->loop_states, nullptr);
}

}  // namespace zal::testing
