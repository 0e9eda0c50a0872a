/*
 * Exercises an application's parameter stack. It covers reuse of popped cells, the bottom cell
 * that a pop never removes, save marks that count the cells pushed since them, and temporary text
 * blocks tied to a call depth. SetUp points the machine at the fixture's application, so every
 * push and pop here acts on that stack.
 */
#include "vm_fixture.h"

namespace zal::testing {

class ParamStackTest : public VmTest {
protected:
    Program p;
    void SetUp() override {
        VmTest::SetUp();
        vm.app = p.app;
    }
};

// The next pushes return the popped cells in the same order, and a reused cell comes back with its
// new number and no temporary blocks.
TEST_F(ParamStackTest, CellsAreReusedAfterPop) {
    Cell* a = push_number(1);
    Cell* b = push_number(2);
    pop_cell();
    pop_cell();
    EXPECT_EQ(push_number(3), a);
    EXPECT_EQ(push_number(4), b);
    EXPECT_EQ(b->number, 4);
    EXPECT_EQ(b->temp_blocks, nullptr);
}

TEST_F(ParamStackTest, PopOnEmptyStackKeepsTheBottomCell) {
    Cell* bottom = stack_bottom();
    EXPECT_EQ(pop_cell(), bottom);
    EXPECT_EQ(p.app->stack_top, bottom);
}

// Marks nest. Releasing the inner mark counts 3 and 4, giving 2. The outer mark then counts 3,
// because 2 was pushed after it.
TEST_F(ParamStackTest, MarksCountTheCellsPushedSince) {
    push_number(1);
    set_save_mark();
    push_number(2);
    set_save_mark();
    EXPECT_EQ(count_above_mark(), 0);
    push_number(3);
    push_number(4);
    EXPECT_EQ(count_above_mark(), 2);
    EXPECT_EQ(cells_above(release_save_mark()), 2);
    EXPECT_EQ(cells_above(release_save_mark()), 3);
}

TEST_F(ParamStackTest, MarkAboveAPoppedTopCountsNothing) {
    push_number(1);
    set_save_mark();
    pop_cell();
    EXPECT_EQ(cells_above(release_save_mark()), 0);
}

// Three times kMaxSaveMarks marks are set, and each release must still return the cell holding its
// own index.
TEST_F(ParamStackTest, MoreMarksThanTheRecordHoldsStillWork) {
    const int deep = kMaxSaveMarks * 3;
    for (int i = 0; i < deep; ++i) {
        push_number(i);
        set_save_mark();
    }
    for (int i = deep - 1; i >= 0; --i) {
        push_number(-1);
        Cell* mark = release_save_mark();
        ASSERT_EQ(cells_above(mark), 1) << i;
        ASSERT_EQ(mark->number, i);
        pop_cell();
        pop_cell();
    }
    EXPECT_EQ(p.app->save_mark_count, 0u);
}

// Freeing level 3 removes only the inner block, shown by a size of -1. The outer block keeps its
// size of 5 until level 2 is freed.
TEST_F(ParamStackTest, TemporariesAreFreedWithTheirLevel) {
    p.app->call_depth = 2;
    char* outer = new_temp_text(4);
    p.app->call_depth = 3;
    char* inner = new_temp_text(4);
    free_temporaries(p.app, 3);
    EXPECT_EQ(arena::block_size(inner), -1);
    EXPECT_EQ(arena::block_size(outer), 5);
    free_temporaries(p.app, 2);
    EXPECT_EQ(arena::block_size(outer), -1);
    EXPECT_EQ(p.app->temporaries, nullptr);
}

}  // namespace zal::testing
