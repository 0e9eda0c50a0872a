/*
 * Tests procedure calls: passing by value and by reference, missing arguments, returned texts,
 * calls by name, procedure lookup, PUSH and PULL, and the current procedure's name. Calls are
 * bracketed by a mark and NK_DROPFCTSTACK, whose number is how many results are kept. Tests check
 * that the stack top and save_mark_count are back at their starting values afterwards. The fixture
 * points vm.app and the local scope at the program's globals.
 */
#include "vm_fixture.h"
#include "vm/call_support.h"
#include "vm/operator_builtins.h"
#include "vm/operators.h"
#include "vm/procedure_builtins.h"
#include "vm/stack_builtins.h"

namespace zal::testing {

class CallsTest : public VmTest {
protected:
    Program p;
    void SetUp() override {
        VmTest::SetUp();
        vm.app = p.app;
        vm.local_scope = p.app->globals;
    }
};

// SET(X$): X$ = "changed"; SEEN$ = X$ (a global named before the call)
static Node* build_setter(Program& p) {
    Node* f = p.proc("SET(1,0)");
    // Binds the one argument to X$.
    p.node(NK_PARMSPUSHVAR, "X$");
    p.pushstr("changed");
    p.store("X$");
    p.end();
    return f;
}

TEST_F(CallsTest, ByValueCopiesAndByReferenceWritesThrough) {
    Node* setter = build_setter(p);
    Node* main = p.proc("MAIN(0,0)");
    p.pushstr("original");
    p.store("A$");
    p.pushstr("original");
    p.store("B$");
    p.mark();
    p.pushvar("A$");
    // A$ is passed by value and keeps "original"; B$ passes through NK_ADDR, so it is passed by
    // reference and takes "changed".
    p.node(NK_CALL, "SET", 0, setter);
    p.node(NK_DROPFCTSTACK, nullptr, 0);
    p.mark();
    p.pushvar("B$");
    p.node(NK_ADDR);
    p.node(NK_CALL, "SET", 0, setter);
    p.node(NK_DROPFCTSTACK, nullptr, 0);
    p.end();
    Cell* top = p.app->stack_top;
    p.run(main);
    EXPECT_EQ(p.text("A$"), "original");
    EXPECT_EQ(p.text("B$"), "changed");
    EXPECT_EQ(p.app->stack_top, top);
    EXPECT_EQ(p.app->save_mark_count, 0u);
}

TEST_F(CallsTest, MissingArgumentsDoNotReachTheCallersCells) {
    // TWO(A$, B$) called with one argument while the caller holds a value.
    Node* two = p.proc("TWO(2,0)");
    // Parameters are bound from the top of the stack down: B$ gets the only argument 1, and A$
    // finds nothing to take.
    p.node(NK_PARMSPUSHVAR, "B$");
    p.node(NK_PARMSPUSHVAR, "A$");
    p.pushvar("B$");
    p.store("GOT_B%");
    p.end();
    Node* main = p.proc("MAIN(0,0)");
    p.pushint(77);   // the caller's own cell
    p.mark();
    p.pushint(1);
    p.node(NK_CALL, "TWO", 0, two);
    p.node(NK_DROPFCTSTACK, nullptr, 0);
    p.end();
    create_variable(nullptr, "GOT_B%", true);
    Cell* top = p.app->stack_top;
    p.run(main);
    // The 77 pushed before the mark is still on top, one cell above the starting stack, so the
    // missing argument did not consume it.
    EXPECT_EQ(p.app->stack_top->number, 77);
    EXPECT_EQ(p.app->stack_top->depth, top->depth + 1);
    EXPECT_EQ(find_in_list(g_shared_list, "GOT_B%")->number, 1);
}

TEST_F(CallsTest, ReturnedTextsSurviveTheCalleesScope) {
    // F(): L$ = "local" + "!"; RETURN L$, 2  -- used where one value is expected
    Node* f = p.proc("F(0,1)");
    p.pushstr("local");
    p.node(NK_ADD4, "!");   // text operand of +4 is the node text
    p.store("L$");
    p.mark();
    p.pushvar("L$");
    p.pushint(2);
    p.node(NK_RETURN);
    p.end();
    Node* main = p.proc("MAIN(0,0)");
    p.mark();
    p.node(NK_CALL, "F", 0, f);
    // F returns two values; keeping one stores "local!" in R$ after F's local L$ has gone.
    p.node(NK_DROPFCTSTACK, nullptr, 1);
    p.store("R$");
    p.end();
    // The third node of F (start, push, +4) gets a copy of its operand on the application's heap.
    Node* plus4 = f->next->next;
    plus4->text = arena::strdup(p.app->heap, "!");
    p.run(main);
    EXPECT_EQ(p.text("R$"), "local!");
}

TEST_F(CallsTest, CallByNamePrefersTheFunctionSignature) {
    const char* b_name = arena::strdup(p.app->heap, "B$");   // bound first: the last argument
    Node* proc = p.proc("NAME(2,0)");
    // Binds the last argument to B$ and the one before to A$.
    p.node(NK_PARMSPUSHVARVAR, "A$")->number = arena::address_of(b_name);
    p.pushint(0);
    p.store("WHICH%");
    p.end();
    Node* func = p.proc("NAME(2,1)");
    p.node(NK_PARMSPUSHVARVAR, "A$")->number = arena::address_of(b_name);
    p.pushint(1);
    p.store("WHICH%");
    p.mark();
    p.pushvar("A$");
    p.pushvar("B$");
    p.builtin(op_sub);
    p.node(NK_RETURN);
    p.end();
    create_variable(nullptr, "WHICH%", true)->number = -1;
    // Lookup by name alone finds the first NAME, the procedure.
    EXPECT_EQ(app_find_procedure(p.app, "NAME")->start, proc);
    Node call_node{};
    call_node.handler = bi_call;
    for (int round = 0; round < 2; ++round) {   // the second round uses the node cache
        Cell* base = p.app->stack_top;
        set_save_mark();
        push_number(0);
        push_new_text("name");
        push_number(5);
        push_number(3);
        // Called by the lowercase name with 5 and 3, the call picks the function NAME(2,1): WHICH%
        // becomes 1 and one result, 5 - 3 = 2, is left.
        bi_call(&call_node);
        EXPECT_EQ(find_in_list(g_shared_list, "WHICH%")->number, 1);
        ASSERT_EQ(p.app->stack_top->depth, base->depth + 1);
        EXPECT_EQ(p.app->stack_top->number, 2);
        p.app->stack_top = base;
    }
    // After the first round the node keeps the function as its target.
    EXPECT_EQ(call_node.target, func);
    EXPECT_EQ(p.app->save_mark_count, 0u);
}

TEST_F(CallsTest, GetprocCachesAndFindsByNameOnly) {
    Node* f = p.proc("HELLO(1,1)");
    p.end();
    Node node{};
    node.handler = bi_getproc;
    // The lowercase "hello" finds HELLO both times, and the second round uses node.target.
    for (int round = 0; round < 2; ++round) {
        push_number(0);
        push_new_text("hello");
        bi_getproc(&node);
        EXPECT_EQ(pop_cell()->number, arena::address_of(f));
    }
    EXPECT_EQ(node.target, f);
    push_number(0);
    push_new_text("missing");
    bi_getproc(&node);
    EXPECT_EQ(pop_cell()->number, 0);
    // A made-up application handle finds nothing.
    push_number(12345);
    push_new_text("hello");
    bi_getproc(&node);
    EXPECT_EQ(pop_cell()->number, 0);
}

// PUSH stores 1, 2, 3; PULL gives the top value 3 to the first variable, A$, then 2 to B$ and 1 to
// C$, and the stack ends at its start.
TEST_F(CallsTest, PullTakesTheTopValueFirst) {
    Var* a = create_variable(p.app->globals, "A$", true);
    Var* b = create_variable(p.app->globals, "B$", true);
    Var* c = create_variable(p.app->globals, "C$", true);
    Cell* base = p.app->stack_top;
    set_save_mark();
    push_number(1);
    push_number(2);
    push_number(3);
    bi_push(nullptr);
    set_save_mark();
    push_cell(0, nullptr, a, nullptr, 0);
    push_cell(0, nullptr, b, nullptr, 0);
    push_cell(0, nullptr, c, nullptr, 0);
    bi_pull(nullptr);
    EXPECT_EQ(a->number, 3);
    EXPECT_EQ(b->number, 2);
    EXPECT_EQ(c->number, 1);
    EXPECT_EQ(p.app->stack_top, base);
}

TEST_F(CallsTest, CurprocDropsTheParameterPart) {
    Node* m = p.proc("__CLASSCODE_C.M(0,1)");
    p.builtin(bi_curproc);
    p.store("NAME%");
    p.end();
    create_variable(nullptr, "NAME%", true);
    p.run(m);
    Var* name = find_in_list(g_shared_list, "NAME%");
    // "(0,1)" is dropped, and the dotted prefix stays.
    EXPECT_STREQ(static_cast<char*>(name->data), "__CLASSCODE_C.M");
}

}  // namespace zal::testing
