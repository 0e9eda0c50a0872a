/*
 * Tests list built-ins by calling them through the fixture's call helpers the way compiled code
 * pushes arguments. After each call they check the elements, the value the variable shows for its
 * current element, and the head, tail and count the list keeps. ListTest adds helpers that build a
 * list of texts, render its contents and call bi_find with its eight arguments. ForeachTest drives
 * node_foreach pass by pass until it jumps to its target node. Several tests also check that no
 * loop state is left alive after a loop ends, breaks or has its list changed under it.
 */
#include <cstring>
// List built-ins, mirroring, search and FOREACH over lists and arrays.
#include <functional>
#include <string>
#include <vector>

#include "core/core_handlers.h"
#include "core/foreach.h"
#include "core/list_element.h"
#include "core/list_ops.h"
#include "core/var_copy.h"
#include "core_fixture.h"
#include "platform/numtext.h"

namespace zal::test {
namespace {

class ListTest : public CoreTest {
protected:
    // Resets the variable with bi_list and then appends each text with bi_add; both take a save
    // mark, so call_marked is used, and their results are discarded. The last text added ends up
    // as the current element.
    Var* list_of(const char* name, std::initializer_list<const char*> texts) {
        Var* l = var(name);
        call_marked(bi_list, {Arg::of(l)}, false);
        for (const char* t : texts) call_marked(bi_add, {Arg::of(l), Arg::str(t)}, false);
        return l;
    }
    // Walks from list_head through next, showing texts as-is and numbers through number_to_text,
    // joined by commas; an empty list gives "".
    std::string contents(Var* l) {
        std::string out;
        for (ListElement* e = list_head(l); e; e = e->next) {
            if (!out.empty()) out += ",";
            out += e->data ? static_cast<const char*>(e->data) : number_to_text(e->number);
        }
        return out;
    }
    // Argument order for bi_find: list, start position (-1 here, while 2 in the numeric case skips
    // the match at 1), -1, search text, separator or 0, column, a value that selects the field in
    // the structure test, and flags. The result is the zero-based index of the match, or -1.
    double find(Var* l, const char* text, double flags, const char* sep = nullptr, double column = 0) {
        return call(bi_find, {Arg::of(l), Arg::num(-1), Arg::num(-1), Arg::str(text),
                              sep ? Arg::str(sep) : Arg::num(0), Arg::num(column), Arg::num(0), Arg::num(flags)})
            .number;
    }
};

TEST_F(ListTest, AddAndNavigate) {
    Var* l = var("L$");
    // L$ is never passed to bi_list: the first bi_add turns the plain variable into a list, and
    // each add makes the new element current, so the variable reads 3 afterwards.
    for (double n : {1, 2, 3}) call_marked(bi_add, {Arg::of(l), Arg::num(n)}, false);
    EXPECT_EQ(number_of(l), 3);
    EXPECT_EQ(call_marked(bi_first, {Arg::of(l)}).number, 1);
    EXPECT_EQ(number_of(l), 1);
    // bi_next returns 1 when it moved, so two calls go from 1 to 3; the third, at the tail,
    // returns 0 and leaves the current element where it is.
    EXPECT_EQ(call_marked(bi_next, {Arg::of(l)}).number, 1);
    EXPECT_EQ(call_marked(bi_next, {Arg::of(l)}).number, 1);
    EXPECT_EQ(number_of(l), 3);
    EXPECT_EQ(call_marked(bi_next, {Arg::of(l)}).number, 0);
    EXPECT_EQ(call_marked(bi_islast, {Arg::of(l)}).number, 1);
    EXPECT_EQ(call(bi_lpos, {Arg::of(l)}).number, 2);
    // bi_count adds up every list argument, so passing the same three-element list twice gives 6.
    EXPECT_EQ(call_marked(bi_count, {Arg::of(l), Arg::of(l)}).number, 6);
    Var* empty = var("E$");
    call_marked(bi_list, {Arg::of(empty)}, false);
    EXPECT_EQ(call(bi_lpos, {Arg::of(empty)}).number, -1);
    EXPECT_EQ(call_marked(bi_count, {Arg::of(empty)}).number, 0);
    EXPECT_EQ(call_marked(bi_first, {Arg::of(empty)}).number, 0);
}

// With current at index 1 ("b"), deleting makes the following element "c" current.
TEST_F(ListTest, DeleteMovesTheCursor) {
    Var* l = list_of("L$", {"a", "b", "c"});
    call(bi_goto, {Arg::of(l), Arg::num(1)});
    call_marked(bi_del, {Arg::of(l)}, false);
    EXPECT_EQ(text_of(l), "c");
    call_marked(bi_del, {Arg::of(l)}, false);   // tail: the new tail becomes current
    EXPECT_EQ(text_of(l), "a");
    call_marked(bi_del, {Arg::of(l)}, false);
    EXPECT_EQ(list_count(l), 0);
    // Once the last element is gone the variable holds no data, rather than pointing at freed
    // text.
    EXPECT_EQ(l->data, nullptr);
}

TEST_F(ListTest, InsertOrderAndPop) {
    Var* l = list_of("L$", {"c"});
    // Each value is inserted before the current element and becomes current, so "a" then "b"
    // yields b,a,c with b current.
    call_marked(bi_ins, {Arg::of(l), Arg::str("a"), Arg::str("b")}, false);
    EXPECT_EQ(contents(l), "b,a,c");
    EXPECT_EQ(text_of(l), "b");
    Var* one = list_of("O$", {"x"});
    // Popping the only element returns its text, and the variable still reads "x" afterwards.
    Cell popped = call(bi_pop, {Arg::of(one)});
    EXPECT_STREQ(static_cast<char*>(popped.data), "x");
    EXPECT_EQ(text_of(one), "x");
}

TEST_F(ListTest, WritesGoToTheCurrentElement) {
    Var* l = list_of("L$", {"a", "b"});
    // Writes replace the current element, which here is "b": the text B2 is then overwritten by
    // the number 5, which is why contents shows 5.
    set_text(l, "B2");
    set_number(l, 5);
    call_marked(bi_first, {Arg::of(l)});
    set_text(l, "A2");
    EXPECT_EQ(contents(l), "A2,5");
    // A second variable on the same chain sees changes through the checksum.
    Var* other = var("M$");
    // M$ is hand-attached to the same chain at the same element and loaded, without copying it.
    other->flags |= VF_LIST;
    other->current = l->current;
    list_load(other);
    set_text(l, "A3");
    EXPECT_EQ(text_of(other), "A3");
    // M$ is detached again so that only L$ refers to the chain when the test ends.
    other->current = nullptr;
}

TEST_F(ListTest, LmoveAndAddlist) {
    Var* l = list_of("L$", {"a", "b", "c", "d"});
    // Moving from 0 to 2 on a,b,c,d takes "a" out and places it at index 2, giving b,c,a,d. The
    // call returns 1 and leaves the moved element current.
    EXPECT_EQ(call(bi_lmove, {Arg::of(l), Arg::num(0), Arg::num(2)}).number, 1);
    EXPECT_EQ(contents(l), "b,c,a,d");
    EXPECT_EQ(text_of(l), "a");
    call(bi_lmove, {Arg::of(l), Arg::num(3), Arg::num(0)});
    EXPECT_EQ(contents(l), "d,b,c,a");
    // Adding a list to itself appends one copy of the four elements that were there at the start,
    // not a growing walk over the new ones.
    call_marked(bi_addlist, {Arg::of(l), Arg::of(l)}, false);
    EXPECT_EQ(contents(l), "d,b,c,a,d,b,c,a");
}

TEST_F(ListTest, FindAndDelall) {
    Var* l = list_of("L$", {"Apple", "a,b,c", "  pad", "xyz"});
    // Indexes: 0 "Apple", 1 "a,b,c", 2 "  pad", 3 "xyz". Flag 0x1 lets APPLE match Apple.
    // Separator "," with column 1 finds "b" in element 1. 0x10000 and 0x100000 each let "pad"
    // match "  pad" where flag 0 does not. 0x1000 finds "y" inside xyz, 0x10 matches its start
    // "xy" and 0x100 its end "yz". A pattern longer than every element never matches.
    struct { const char* text; double flags; const char* sep; double column; double expect; } cases[] = {
        {"APPLE", 0x1, nullptr, 0, 0},     {"APPLE", 0, nullptr, 0, -1},
        {"b", 0, ",", 1, 1},               {"pad", 0x10000, nullptr, 0, 2},
        {"pad", 0x100000, nullptr, 0, 2},  {"pad", 0, nullptr, 0, -1},
        {"y", 0x1000, nullptr, 0, 3},      {"xy", 0x10, nullptr, 0, 3},
        {"yz", 0x100, nullptr, 0, 3},      {"longer than any", 0x100, nullptr, 0, -1},
    };
    for (auto& c : cases) EXPECT_EQ(find(l, c.text, c.flags, c.sep, c.column), c.expect) << c.text;
    Var* n = var("N$");
    for (double v : {1, 5, 5}) call_marked(bi_add, {Arg::of(n), Arg::num(v)}, false);
    // A numeric search for 5 in 1,5,5 with flag 0x10000000 finds index 1 from the start, and index
    // 2 when the search starts at 2.
    EXPECT_EQ(call(bi_find, {Arg::of(n), Arg::num(-1), Arg::num(-1), Arg::num(5), Arg::num(0), Arg::num(0),
                             Arg::num(0), Arg::num(0x10000000)}).number, 1);
    EXPECT_EQ(call(bi_find, {Arg::of(n), Arg::num(2), Arg::num(-1), Arg::num(5), Arg::num(0), Arg::num(0),
                             Arg::num(0), Arg::num(0x10000000)}).number, 2);
    // bi_delall returns how many elements it removed, here both 5s, leaving only 1.
    EXPECT_EQ(call(bi_delall, {Arg::of(n), Arg::num(5), Arg::num(0), Arg::num(0), Arg::num(0),
                               Arg::num(0x10000000)}).number, 2);
    EXPECT_EQ(contents(n), "1");
    // Searching a variable that was never made a list returns -1 rather than failing.
    EXPECT_EQ(find(var("NOTLIST$"), "x", 0), -1);
}

TEST_F(ListTest, StructuresAreCopiedIntoElements) {
    Var* s = var("S$");
    // S$ becomes a structure with fields A and T, reached as S.A$ and S.T$.
    call_marked(bi_struct, {Arg::of(s), Arg::str("A"), Arg::str("T"), Arg::num(-3)}, false);
    set_number(find_variable("S.A$"), 1);
    set_text(find_variable("S.T$"), "one");
    Var* l = var("L$");
    call_marked(bi_add, {Arg::of(l), Arg::of(s)}, false);
    set_number(find_variable("S.A$"), 2);
    // Each add copies the structure's current field values into a new element, so the later change
    // of S.A$ to 2 leaves the first element at 1.
    call_marked(bi_add, {Arg::of(l), Arg::of(s)}, false);
    ASSERT_EQ(list_count(l), 2);
    // The list gets its own field variables (L.A$) that show the fields of its current element:
    // first 2 from the element added last, then 1 after bi_first.
    Var* la = find_variable("L.A$");
    ASSERT_NE(la, nullptr);
    EXPECT_EQ(number_of(la), 2);
    call_marked(bi_first, {Arg::of(l)});
    EXPECT_EQ(number_of(la), 1);
    EXPECT_EQ(call(bi_find, {Arg::of(l), Arg::num(-1), Arg::num(-1), Arg::str("one"), Arg::num(0), Arg::num(0),
                             Arg::num(1), Arg::num(0)}).number, 0);
    // Deleting the element detaches the field records from its buffer.
    call_marked(bi_del, {Arg::of(l)}, false);
    // Deleting the current first element makes the other one current, so L.A$ reads 2; deleting
    // that one leaves L.A$ with no data.
    EXPECT_EQ(number_of(la), 2);
    call_marked(bi_del, {Arg::of(l)}, false);
    EXPECT_EQ(la->data, nullptr);
}

TEST_F(ListTest, ListCopiesAreIndependent) {
    Var* l = list_of("L$", {"a", "b"});
    Var* c = var("C$");
    // A copy made with false is independent: it has its own elements, and its current element is
    // the last one, "b".
    copy_list(c, l, false);
    EXPECT_EQ(contents(c), "a,b");
    EXPECT_EQ(text_of(c), "b");
    set_text(c, "changed");
    EXPECT_EQ(contents(l), "a,b");
    Var* r = var("R$");
    copy_list(r, l, true);
    reset_variable(r, false, false);   // a reference never frees the source's chain
    EXPECT_EQ(contents(l), "a,b");
}

// The list keeps its chain's ends and length; after every kind of change
// they must match a walk of the chain from the current element.
TEST_F(ListTest, KeptEndsAndLengthFollowEveryChange) {
    // Each case names a change applied to a fresh a,b,c,d list and the contents expected
    // afterwards.
    struct Case {
        const char* name;
        std::function<void(Var*)> change;
        const char* expected;
    };
    // Deletes the element at a zero-based position by making it current first.
    auto del_at = [this](Var* l, double pos) {
        call(bi_goto, {Arg::of(l), Arg::num(pos)});
        call_marked(bi_del, {Arg::of(l)}, false);
    };
    const std::vector<Case> cases = {
        {"delete head", [&](Var* l) { del_at(l, 0); }, "b,c,d"},
        {"delete tail", [&](Var* l) { del_at(l, 3); }, "a,b,c"},
        {"delete middle", [&](Var* l) { del_at(l, 2); }, "a,b,d"},
        {"delete all one by one", [&](Var* l) { for (int i = 0; i < 4; ++i) del_at(l, 0); }, ""},
        {"insert before head",
         [&](Var* l) {
             call(bi_goto, {Arg::of(l), Arg::num(0)});
             call_marked(bi_ins, {Arg::of(l), Arg::str("x")}, false);
         },
         "x,a,b,c,d"},
        {"insert into empty list",
         [&](Var* l) {
             for (int i = 0; i < 4; ++i) del_at(l, 0);
             call_marked(bi_ins, {Arg::of(l), Arg::str("x")}, false);
             call_marked(bi_add, {Arg::of(l), Arg::str("y")}, false);
         },
         "x,y"},
        {"move head to tail", [&](Var* l) { call(bi_lmove, {Arg::of(l), Arg::num(0), Arg::num(3)}); }, "b,c,d,a"},
        {"move tail to head", [&](Var* l) { call(bi_lmove, {Arg::of(l), Arg::num(3), Arg::num(0)}); }, "d,a,b,c"},
        {"add the list to itself", [&](Var* l) { call_marked(bi_addlist, {Arg::of(l), Arg::of(l)}, false); },
         "a,b,c,d,a,b,c,d"},
        {"delete every match",
         [&](Var* l) {
             call_marked(bi_add, {Arg::of(l), Arg::str("a")}, false);
             call(bi_delall, {Arg::of(l), Arg::str("a"), Arg::num(0), Arg::num(0), Arg::num(0), Arg::num(0)});
         },
         "b,c,d"},
        {"reset", [&](Var* l) { call_marked(bi_list, {Arg::of(l)}, false); }, ""},
        {"copy of the list",
         [&](Var* l) {
             Var* source = list_of("S$", {"p", "q"});
             copy_list(l, source, false);
         },
         "p,q"},
    };
    // list_of starts with bi_list, so each case resets L$ left over from the previous case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Var* l = list_of("L$", {"a", "b", "c", "d"});
        c.change(l);
        EXPECT_EQ(contents(l), c.expected);
        // Head, tail and length are recomputed by walking prev and next from the current element,
        // independently of what the list keeps. With no current element all three stay null or 0.
        ListElement* head = l->current;
        ListElement* tail = l->current;
        int length = l->current ? 1 : 0;
        for (; head && head->prev; head = head->prev) ++length;
        for (; tail && tail->next; tail = tail->next) ++length;
        EXPECT_EQ(list_head(l), head);
        EXPECT_EQ(list_tail(l), tail);
        EXPECT_EQ(list_count(l), length);
        call_marked(bi_add, {Arg::of(l), Arg::str("z")}, false);   // appending still reaches the real tail
        // The appended element must hang after the walked tail; after "reset" that tail is null,
        // so the new element has no prev and the count becomes 1.
        EXPECT_EQ(list_tail(l)->prev, tail);
        EXPECT_EQ(list_count(l), length + 1);
    }
}

// Numbers and texts are the bulk of most lists: their elements stay in the
// small record, without the extra parts of structures and arrays.
TEST_F(ListTest, NumberAndTextElementsHaveNoExtraParts) {
    // Compile-time bound on the element record's size.
    static_assert(sizeof(ListElement) <= 48);
    Var* l = list_of("L$", {"a", "b"});
    call_marked(bi_add, {Arg::of(l), Arg::num(3)}, false);
    for (ListElement* e = list_head(l); e; e = e->next) EXPECT_EQ(e->extra, nullptr);
}

// Runs a FOREACH node over a collection the way compiled code does and
// records each value; on_pass may change the list inside the loop body.
class ForeachTest : public ListTest {
protected:
    // The FOREACH node under test; reaching the node after it means the loop is over.
    Node loop{};
    Node after{};
    // loop.number selects the direction: 1 walks backwards.
    std::vector<std::string> run(Var* coll, Var* loop_var, bool reverse,
                                 const std::function<void(Var*, const std::string&)>& on_pass = nullptr) {
        loop.kind = NK_FOREACH;
        loop.number = reverse ? 1 : 0;
        loop.target = &after;
        std::vector<std::string> seen;
        // Set once, before the first pass only; later passes continue from the state the node
        // keeps.
        vm.foreach_start = 1;
        // The guard stops a loop that never reaches its end from hanging the test.
        for (int guard = 0; guard < 50; ++guard) {
            // Each pass pushes a save mark, the collection and the optional loop variable, just as
            // compiled code does every time the FOREACH node is reached.
            set_save_mark();
            push_cell(0, nullptr, coll, nullptr, 0);
            if (loop_var) push_cell(0, nullptr, loop_var, nullptr, 0);
            // node_foreach ends the loop by moving vm.node to its target, which is what the next
            // check looks for.
            vm.node = &loop;
            node_foreach(&loop);
            if (vm.node == &after) break;
            // Without a loop variable the collection variable itself shows the element of the
            // current pass.
            Var* source = loop_var ? loop_var : coll;
            Value v = get_value(source, nullptr);
            std::string text = v.data ? static_cast<const char*>(v.data) : number_to_text(v.number);
            seen.push_back(text);
            // The body runs after the value is recorded, so a body that deletes the element still
            // has it listed in seen.
            if (on_pass) on_pass(coll, text);
        }
        vm.node = nullptr;
        return seen;
    }
    static std::string join(const std::vector<std::string>& v) {
        std::string out;
        for (auto& s : v) out += (out.empty() ? "" : ",") + s;
        return out;
    }
};

TEST_F(ForeachTest, WalksListsBothWays) {
    Var* l = list_of("L$", {"a", "b", "c"});
    Var* x = var("X$");
    EXPECT_EQ(join(run(l, x, false)), "a,b,c");
    EXPECT_EQ(join(run(l, nullptr, true)), "c,b,a");
    // A loop that runs to its end leaves no loop state alive.
    EXPECT_EQ(live_loop_state_count(), 0);
    Var* empty = var("E$");
    call_marked(bi_list, {Arg::of(empty)}, false);
    EXPECT_EQ(join(run(empty, x, false)), "");
}

TEST_F(ForeachTest, DeletingInsideTheLoopVisitsEveryOtherElementOnce) {
    struct Case { const char* remove; bool reverse; const char* visited; const char* left; };
    // Each row gives the element deleted in the body ("*" means every element), the direction, the
    // order of visits and what remains. The rows check that deleting never skips or repeats the
    // others.
    const Case cases[] = {
        {"a", false, "a,b,c", "b,c"}, {"b", false, "a,b,c", "a,c"}, {"c", false, "a,b,c", "a,b"},
        {"a", true, "c,b,a", "b,c"},  {"b", true, "c,b,a", "a,c"},  {"c", true, "c,b,a", "a,b"},
        {"*", false, "a,b,c", ""},    {"*", true, "c,b,a", ""},
    };
    for (const Case& c : cases) {
        Var* l = list_of("L$", {"a", "b", "c"});
        Var* x = var("X$");
        auto body = [&](Var* list, const std::string& value) {
            if (std::string(c.remove) == "*" || value == c.remove) call_marked(bi_del, {Arg::of(list)}, false);
            EXPECT_EQ(text_of(x), value);   // the loop variable survives the deletion
        };
        EXPECT_EQ(join(run(l, x, c.reverse, body)), c.visited) << c.remove << c.reverse;
        EXPECT_EQ(contents(l), c.left) << c.remove << c.reverse;
        EXPECT_EQ(live_loop_state_count(), 0);
    }
    // Deleting the only element on the first pass ends the loop after that one visit.
    Var* only = list_of("O$", {"z"});
    EXPECT_EQ(join(run(only, nullptr, false, [&](Var* list, const std::string&) {
                  call_marked(bi_del, {Arg::of(list)}, false);
              })),
              "z");
}

TEST_F(ForeachTest, FreeingTheListInsideTheLoopEndsIt) {
    Var* l = list_of("L$", {"a", "b", "c"});
    // Resetting the list inside the body ends a reverse loop after its first element, "c", and
    // frees its state.
    auto body = [&](Var* list, const std::string&) { call_marked(bi_list, {Arg::of(list)}, false); };
    EXPECT_EQ(join(run(l, var("X$"), true, body)), "c");
    EXPECT_EQ(live_loop_state_count(), 0);
}

// One pass by hand, without a loop variable, leaves one live state hooked on the head element.
TEST_F(ForeachTest, DroppedStatesLeaveNothingBehind) {
    Var* l = list_of("L$", {"a", "b"});
    loop.target = &after;
    vm.foreach_start = 1;
    set_save_mark();
    push_cell(0, nullptr, l, nullptr, 0);
    node_foreach(&loop);
    EXPECT_EQ(live_loop_state_count(), 1);
    EXPECT_EQ(list_head(l)->iterator, &loop);
    foreach_drop_state(&loop);   // BREAK, or a RETURN inside the loop
    EXPECT_EQ(live_loop_state_count(), 0);
    EXPECT_EQ(list_head(l)->iterator, nullptr);
    EXPECT_EQ(loop.loop_states, nullptr);
}

TEST_F(ForeachTest, ArraysStructuresAndArraysOfStructures) {
    Var* a = var("A$");
    call_marked(bi_dim, {Arg::of(a), Arg::num(3)}, false);
    // bi_dim gives A$ a buffer of three doubles, which is filled directly.
    for (int i = 0; i < 3; ++i) static_cast<double*>(a->data)[i] = i + 1;
    Var* x = var("X$");
    EXPECT_EQ(join(run(a, x, false)), "1,2,3");
    EXPECT_EQ(x->data, nullptr);   // no view past the buffer once the loop ends
    EXPECT_EQ(join(run(a, x, true)), "3,2,1");
    // An array with no loop variable produces no pass at all and sets vm.stop, which is cleared
    // again so later runs are not halted.
    EXPECT_EQ(join(run(a, nullptr, false)), "");   // a loop variable is required
    EXPECT_EQ(vm.stop, 1);
    vm.stop = 0;

    Var* s = var("S$");
    call_marked(bi_struct, {Arg::of(s), Arg::str("P"), Arg::str("Q"), Arg::num(-1)}, false);
    set_number(find_variable("S.P$"), 7);
    set_number(find_variable("S.Q$"), 8);
    // A single structure is walked field by field, P then Q, in either direction.
    EXPECT_EQ(join(run(s, x, false)), "7,8");
    EXPECT_EQ(join(run(s, x, true)), "8,7");

    // bi_tdim turns S$ into an array of two structures. The set_value below writes 70 through an
    // address past the field's own record, and the second structure's P reads it back.
    call_marked(bi_tdim, {Arg::of(s), Arg::num(2)}, false);
    Var* fp = find_variable("S.P$");
    set_value(fp, nullptr, 70, static_cast<char*>(fp->data) + 5, 0);
    std::vector<double> ps;
    // The loop variable gets field views of its own (X.P$) showing the current structure: 7 from
    // the first and 70 from the second.
    run(s, x, false, [&](Var*, const std::string&) { ps.push_back(number_of(find_variable("X.P$"))); });
    EXPECT_EQ(ps, (std::vector<double>{7, 70}));
    EXPECT_EQ(live_loop_state_count(), 0);
}

}  // namespace
}  // namespace zal::test
