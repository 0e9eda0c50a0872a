/*
 * Tests the VM's assignment forms: compound add, chained and multiple assignment, increments and
 * decrements, fused forms writing through a by-reference binding, and assign_cell on its own. Most
 * tests build a procedure as a node list with Program helpers, run it, and read the variables
 * back. The fixture points vm.app and the local scope at the program's globals, so the built nodes
 * and direct calls such as assign_cell act on the same variables.
 */
#include "vm_fixture.h"
#include "vm/assignment_builtins.h"
#include "vm/assignment.h"
#include "vm/call_support.h"
#include "vm/operators.h"

namespace zal::testing {

class AssignmentTest : public VmTest {
protected:
    Program p;
    void SetUp() override {
        VmTest::SetUp();
        vm.app = p.app;
        vm.local_scope = p.app->globals;
    }
    // Makes a global of the fixture's program, for setting values or bindings before a run.
    Var* var(const char* name) { return create_variable(p.app->globals, name, true); }
};

TEST_F(AssignmentTest, CompoundAddJoinsWhenEitherSideIsText) {
    Node* main = p.proc("MAIN(0,0)");
    p.pushstr("12");
    p.store("T$");
    p.pushint(12);
    p.store("N$");
    p.pushint(3);
    // T$ holds the text "12", so += 3 joins to "123"; N$ holds the number 12, so it adds up to 15.
    p.node(NK_ADDEQ2, "T$");
    p.pushint(3);
    p.node(NK_ADDEQ2, "N$");
    p.end();
    p.run(main);
    EXPECT_EQ(p.text("T$"), "123");
    EXPECT_EQ(p.number("N$"), 15);
}

TEST_F(AssignmentTest, SetPushLeavesTheAssignedValueForChaining) {
    // A$ = B$ = 7 as: ref A$, __set_push, 7 =2 B$, = .
    Node* main = p.proc("MAIN(0,0)");
    p.ref("A$");
    p.builtin(op_set_push);
    p.pushint(7);
    p.node(NK_ASSIGN2, "B$");
    p.builtin(op_assign);
    p.end();
    Cell* top = p.app->stack_top;
    p.run(main);
    EXPECT_EQ(p.number("A$"), 7);
    EXPECT_EQ(p.number("B$"), 7);
    // The stack ends where it began, so the value __set_push left for chaining is used up by the
    // final =.
    EXPECT_EQ(p.app->stack_top, top);
}

TEST_F(AssignmentTest, MultipleAssignmentPadsMissingValuesWithZero) {
    var("A$")->number = 5;
    var("B$")->number = 5;
    var("C$")->number = 5;
    Node* main = p.proc("MAIN(0,0)");
    p.ref("A$");
    p.ref("B$");
    p.ref("C$");
    p.mark();
    p.pushint(9);
    p.pushint(3);
    p.builtin(op_massign);
    p.end();
    Cell* top = p.app->stack_top;
    // Three targets and a mark before the values: A$ gets 9 and B$ and C$, preset to 5, end at 0;
    // the stack returns to its starting height.
    p.run(main);
    EXPECT_EQ(p.number("A$"), 9);
    EXPECT_EQ(p.number("B$"), 0);
    EXPECT_EQ(p.number("C$"), 0);
    EXPECT_EQ(p.app->stack_top, top);
}

TEST_F(AssignmentTest, IncrementsConvertTextsAndStepByTheirAmount) {
    Node* main = p.proc("MAIN(0,0)");
    p.pushstr("41");
    p.store("X$");
    // ++ turns the text "41" into 42; ++3 adds its operand 5 to the unset Y$ and --3 takes 2 off,
    // giving 3; decrementing the unset Z$ gives -1.
    p.node(NK_INC2, "X$");
    p.node(NK_INC3, "Y$", 5);
    p.node(NK_DEC3, "Y$", 2);
    p.ref("Z$");
    p.builtin(op_decrement);
    p.end();
    p.run(main);
    EXPECT_EQ(p.number("X$"), 42);
    EXPECT_EQ(p.number("Y$"), 3);
    EXPECT_EQ(p.number("Z$"), -1);
}

// The fused forms and the generic = must agree on a by-reference binding:
// both write through to the bound variable.
TEST_F(AssignmentTest, PlainAndFusedAssignmentWriteThroughAReference) {
    // Each form writes 11 to P$, which is bound to TARGET$; the value must land in TARGET$ and the
    // binding must stay.
    Var* target = var("TARGET$");
    struct Form {
        const char* name;
        void (*build)(Program&);
    } forms[] = {
        {"=", [](Program& q) {
             q.ref("P$");
             q.pushint(11);
             q.builtin(op_assign);
         }},
        {"=2", [](Program& q) {
             q.pushint(11);
             q.node(NK_ASSIGN2, "P$");
         }},
        {"=3", [](Program& q) { q.node(NK_ASSIGN3, "P$", 11); }},
        {"=5", [](Program& q) {
             q.ref("P$");
             q.node(NK_ASSIGN5, nullptr, 11);
         }},
        {"++3", [](Program& q) { q.node(NK_INC3, "P$", 11); }},
    };
    for (const Form& f : forms) {
        Program q;
        Node* main = q.proc("MAIN(0,0)");
        f.build(q);
        q.end();
        // Reset every round, so each form has to write the 11 itself.
        target->number = 0;
        Var* param = create_variable(q.app->globals, "P$", true);
        param->alias = target;
        q.run(main);
        EXPECT_EQ(target->number, 11) << f.name;
        EXPECT_EQ(param->alias, target) << f.name;
    }
}

TEST_F(AssignmentTest, AssigningAReferenceRebinds) {
    Var* a = var("A$");
    Var* b = var("B$");
    Var* p_var = var("P$");
    p_var->alias = a;
    Cell t{}, v{};
    t.var = p_var;
    t.flags = CF_BYREF;
    v.var = b;
    v.flags = CF_BYREF;
    // Both cells by reference: the binding of P$ moves from A$ to B$ instead of a value being
    // copied.
    assign_cell(t, v);
    EXPECT_EQ(p_var->alias, b);
}

TEST_F(AssignmentTest, TextAssignmentCopiesAndTracksWideness) {
    Var* x = var("X$");
    static const char16_t wide[] = u"wide";
    Cell t{}, v{};
    t.var = x;
    v.data = const_cast<char16_t*>(wide);
    v.flags = CF_WIDE;
    // A wide text is copied into memory of the variable's own and sets VF_WIDE; a narrow text
    // afterwards clears the flag.
    assign_cell(t, v);
    EXPECT_TRUE(x->flags & VF_WIDE);
    EXPECT_NE(x->data, static_cast<const void*>(wide));
    v = Cell{};
    v.data = const_cast<char*>("narrow");
    assign_cell(t, v);
    EXPECT_FALSE(x->flags & VF_WIDE);
    EXPECT_STREQ(static_cast<char*>(x->data), "narrow");
}

}  // namespace zal::testing
