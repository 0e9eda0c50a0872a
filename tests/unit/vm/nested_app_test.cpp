#include "vm_fixture.h"
#include "vm/eval_scopes.h"
#include "vm/procedure_builtins.h"

namespace zal::testing {

class NestedAppTest : public VmTest {};

// The nested image's procedure writes a parent global and leaves a result
// on the stack the parent sees; freeing the image keeps the parent whole.
TEST_F(NestedAppTest, RunsOnTheParentsStackAndGlobalsAndFreesOnlyItsOwnPart) {
    Program parent("PARENT");
    App* nested = app_create_nested(parent.app, "inner", "\\x\\", -2);
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->heap, parent.app->heap);
    EXPECT_EQ(nested->globals, parent.app->globals);
    EXPECT_STREQ(nested->name, "INNER");

    Node* start = create_node(nested, node_kind_handler(NK_STARTPROC), "ENTRY(0,0)", 0, nullptr, NK_STARTPROC, 0, 1, 1);
    app_add_procedure(nested, "ENTRY(0,0)", start);
    create_node(nested, node_kind_handler(NK_PUSHINT), nullptr, 7, nullptr, NK_PUSHINT, 0, 2, 1);
    create_node(nested, node_kind_handler(NK_ASSIGN2), "X$", 0, nullptr, NK_ASSIGN2, 0, 3, 1);
    create_node(nested, node_kind_handler(NK_PUSHINT), nullptr, 42, nullptr, NK_PUSHINT, 0, 4, 1);
    create_node(nested, node_kind_handler(NK_ENDPROC), nullptr, 0, nullptr, NK_ENDPROC, 0, 5, 1);

    vm.app = parent.app;
    push_number(1);   // a cell of the parent below the nested run
    Cell* below = parent.app->stack_top;
    run_procedure(nested, start, parent.app->globals);
    EXPECT_EQ(vm.app, parent.app);
    ASSERT_EQ(parent.app->stack_top->down, below) << "the result lies on the parent's stack";
    EXPECT_EQ(pop_cell()->number, 42);
    EXPECT_EQ(parent.number("X$"), 7);

    app_free(nested);
    EXPECT_FALSE(app_is_loaded(nested));
    EXPECT_TRUE(app_is_loaded(parent.app));
    EXPECT_EQ(parent.number("X$"), 7);
    EXPECT_EQ(pop_cell()->number, 1);
    EXPECT_EQ(app_create_nested(nullptr, "orphan", "", -1), nullptr);

    // An image still nested when its parent is unloaded goes with it.
    App* second = app_create_nested(parent.app, "second", "", -1);
    ASSERT_NE(second, nullptr);
    vm.app = nullptr;
    app_free(parent.app);
    EXPECT_FALSE(app_is_loaded(second));
}

TEST_F(NestedAppTest, EvalScopesAreKnownUntilFreed) {
    Program p;
    vm.app = p.app;
    bi_alloceval(nullptr);
    double handle = pop_cell()->number;
    auto* head = static_cast<Var*>(arena::pointer_from(handle));
    EXPECT_TRUE(is_eval_scope(head));
    EXPECT_FALSE(is_eval_scope(p.app->globals));
    EXPECT_FALSE(is_eval_scope(nullptr));
    push_number(handle);
    bi_freeeval(nullptr);
    EXPECT_FALSE(is_eval_scope(head));

    // Scopes of an unloaded image are forgotten with its heap.
    bi_alloceval(nullptr);
    auto* other = static_cast<Var*>(arena::pointer_from(pop_cell()->number));
    EXPECT_TRUE(is_eval_scope(other));
    vm.app = nullptr;
    app_free(p.app);
    EXPECT_FALSE(is_eval_scope(other));
}

}  // namespace zal::testing
