/*
 * Checks the operator routines directly on the parameter stack, without building nodes. Each table
 * case pushes a left and a right value, calls the routine with a null node, then reads the cells
 * upward from just above the starting top and compares their shown forms with the expected list.
 * The tests outside the table cover operators with one operand, the save mark that variadic
 * operators take their arguments from, and how a wide text operand makes the result wide. Every
 * test first points the machine at a fresh program's application, so pushes land on that
 * application's stack.
 */
#include <variant>
#include "vm_fixture.h"
#include "vm/operator_builtins.h"
#include "vm/operators.h"

namespace zal::testing {

using Value2 = std::variant<double, std::string>;

// One table row. The name labels failures, op is called with a null node, and expected lists every
// cell the operator must leave, so an empty list asserts that nothing was left.
struct OpCase {
    const char* name;
    Handler op;
    Value2 left, right;
    std::vector<Value2> expected;   // results, deepest first
};

// The variant alternative decides which kind the operator sees: S("12") goes on as a text even
// though it reads as a number.
static void push_value(const Value2& v) {
    if (auto* d = std::get_if<double>(&v)) push_number(*d);
    else push_new_text(std::get<std::string>(v));
}

// A cell with data is read as narrow text, and otherwise its number is taken, so a result of 15
// and one of "15" stay distinct.
static Value2 read_cell(const Cell* c) {
    if (c->data) return std::string(static_cast<const char*>(c->data));
    return c->number;
}

// Texts are quoted and numbers are printed with std::to_string. Comparing these shown forms
// catches a number left where a text was expected, and an empty text shows as '' instead of
// vanishing.
static std::string show(const Value2& v) {
    if (auto* d = std::get_if<double>(&v)) return std::to_string(*d);
    return "'" + std::get<std::string>(v) + "'";
}

class OperatorTest : public VmTest, public ::testing::WithParamInterface<OpCase> {
protected:
    Program p;
};

TEST_P(OperatorTest, FollowsTheValueRules) {
    const OpCase& c = GetParam();
    vm.app = p.app;
    Cell* base = p.app->stack_top;
    push_value(c.left);
    push_value(c.right);
    c.op(nullptr);
    // The depth difference counts the cells left above the base once both operands are consumed:
    // "split a text" must leave three.
    ASSERT_EQ(p.app->stack_top->depth - base->depth, c.expected.size()) << c.name;
    // Results are read upward from the first cell above the base, which is why expected lists the
    // deepest first.
    Cell* cell = base->up;
    for (const Value2& want : c.expected) {
        EXPECT_EQ(show(read_cell(cell)), show(want)) << c.name;
        cell = cell->up;
    }
}

using S = std::string;
// The rows state the value rules by example. In "removal starts over", removing "ab" from "aabb"
// joins a new "ab" that is removed too, leaving an empty text. In "split a text", ten characters
// are cut into parts of 4, 4 and 2.
INSTANTIATE_TEST_SUITE_P(
    Table, OperatorTest,
    ::testing::Values(
        OpCase{"numeric text plus number", op_add, S("12"), 3.0, {15.0}},
        OpCase{"text plus number joins", op_add, S("ab"), 3.0, {S("ab3")}},
        OpCase{"exponent without sign is not numeric", op_add, S("1e5"), 1.0, {S("1e51")}},
        OpCase{"exponent with sign is numeric", op_add, S("1e+5"), 1.0, {100001.0}},
        OpCase{"hex text", op_add, S("0x10"), 0.0, {16.0}},
        OpCase{"fraction joins as text", op_add, S("a"), 1.5, {S("a1.5")}},
        OpCase{"tiny number as text", op_add, S("a"), 1e-7, {S("a0")}},
        OpCase{"cut the tail", op_sub, S("hello"), 2.0, {S("hel")}},
        OpCase{"cut more than the length", op_sub, S("hi"), 5.0, {S("")}},
        OpCase{"cut nothing", op_sub, S("hi"), -1.0, {S("hi")}},
        OpCase{"remove every occurrence", op_sub, S("banana"), S("an"), {S("ba")}},
        OpCase{"removal starts over", op_sub, S("aabb"), S("ab"), {S("")}},
        OpCase{"number minus text", op_sub, 10.0, S("4"), {6.0}},
        OpCase{"repeat text", op_mul, S("ab"), 3.0, {S("ababab")}},
        OpCase{"repeat text, number first", op_mul, 3.0, S("ab"), {S("ababab")}},
        OpCase{"repeat below one", op_mul, S("ab"), 0.5, {S("")}},
        OpCase{"two texts multiply", op_mul, S("2"), S("3"), {6.0}},
        OpCase{"split a text", op_div, S("abcdefghij"), 3.0, {S("abcd"), S("efgh"), S("ij")}},
        OpCase{"split runs out", op_div, S("ab"), 3.0, {S("a"), S("b"), S("")}},
        OpCase{"split below one", op_div, S("ab"), 0.0, {}},
        OpCase{"equal texts", op_eq, S("abc"), S("abc"), {1.0}},
        OpCase{"text never equals a number", op_eq, S("abc"), 0.0, {0.0}},
        OpCase{"numeric text equals number", op_eq, S("5"), 5.0, {1.0}},
        OpCase{"non-numeric text is unequal", op_ne, S("abc"), 0.0, {1.0}},
        OpCase{"text ordering", op_lt, S("abc"), S("abd"), {1.0}},
        OpCase{"non-numeric text is not ordered", op_gt, S("abc"), 0.0, {0.0}},
        OpCase{"integer division", op_intdiv, 7.0, 2.0, {3.0}},
        OpCase{"division by zero", op_intdiv, 5.0, 0.0, {0.0}},
        OpCase{"remainder keeps the left sign", op_mod, -7.0, 2.0, {-1.0}},
        OpCase{"remainder by zero", op_mod, 5.0, 0.0, {0.0}},
        OpCase{"remainder of the smallest integer by -1", op_mod, -2147483648.0, -1.0, {0.0}},
        OpCase{"remainder beyond 32 bits saturates", op_mod, 5e10, 7.0, {1.0}},
        OpCase{"shift left past 32 bits", op_shl, 1.0, 40.0, {1099511627776.0}},
        OpCase{"arithmetic shift right", op_shr, -8.0, 1.0, {-4.0}},
        OpCase{"shift by 64", op_shl, 1.0, 64.0, {0.0}},
        OpCase{"and", op_and, 2.0, 0.0, {0.0}},
        OpCase{"or of texts", op_or, S("0"), S("3"), {1.0}},
        OpCase{"xor", op_xor, 6.0, 3.0, {5.0}},
        OpCase{"concatenation", op_percent, 1.0, 2.0, {S("12")}}));

// Each case pops its result, so every case starts at the same depth. The closing case shows
// op_isnull giving 0 for an empty text, while the table gives 1 for the number 3.
TEST_F(VmTest, UnaryOperators) {
    Program p;
    vm.app = p.app;
    struct Case {
        Handler op;
        double in;
        double out;
    } cases[] = {{op_complement, 0, -1}, {op_not, 0.4, 1}, {op_not, 2, 0}, {op_isnull, 3, 1}};
    for (const Case& c : cases) {
        push_number(c.in);
        c.op(nullptr);
        EXPECT_EQ(pop_cell()->number, c.out);
    }
    push_new_text("");
    op_isnull(nullptr);
    EXPECT_EQ(pop_cell()->number, 0);
}

// The 99 pushed below the mark must survive op_concat, which shows that only the cells above the
// mark were consumed. op_validint with nothing above its mark gives 0.
TEST_F(VmTest, VariadicOperatorsTakeEverythingAboveTheMark) {
    Program p;
    vm.app = p.app;
    push_number(99);
    set_save_mark();
    push_number(1);
    push_new_text("-");
    push_number(2.5);
    op_concat(nullptr);
    EXPECT_STREQ(static_cast<const char*>(pop_cell()->data), "1-2.5");
    EXPECT_EQ(pop_cell()->number, 99);

    set_save_mark();
    op_validint(nullptr);
    EXPECT_EQ(pop_cell()->number, 0) << "no arguments";
    set_save_mark();
    push_number(1);
    push_new_text("0x1f");
    op_validint(nullptr);
    EXPECT_EQ(pop_cell()->number, 1);
    set_save_mark();
    push_number(1);
    push_new_text("1a");
    op_validint(nullptr);
    EXPECT_EQ(pop_cell()->number, 0);
}

// The wide operand is pushed with CF_WIDE set by hand. The result must carry that flag and hold
// the joined UTF-16 text.
TEST_F(VmTest, WideOperandMakesAWideResult) {
    Program p;
    vm.app = p.app;
    static const char16_t wide[] = u"w\u20ac";
    push_cell(0, const_cast<char16_t*>(wide), nullptr, nullptr, CF_WIDE);
    push_new_text("x");
    op_percent(nullptr);
    Cell* r = pop_cell();
    ASSERT_TRUE(r->flags & CF_WIDE);
    EXPECT_EQ(std::u16string(static_cast<char16_t*>(r->data)), u"w\u20acx");
}

}  // namespace zal::testing
