// Structures, typed slots, arrays, element addressing and copies.
#include <cstring>

#include "core/core_handlers.h"
#include "core/element_nodes.h"
#include "core/owned_blocks.h"
#include "core/typed_slot.h"
#include "core/var_copy.h"
#include "core_fixture.h"

namespace zal::test {
namespace {

// Helpers for typed data. element() pushes an indexed element and pops the resulting cell, and
// owned_count() walks a variable's owned-block chain.
class TypedDataTest : public CoreTest {
protected:
    // s$ with fields A (default), B (-1), C (10 bytes of text), P (-3).
    Var* make_struct(const char* name) {
        Var* s = var(name);
        call_marked(bi_struct, {Arg::of(s), Arg::str("A"), Arg::str("B"), Arg::num(-1), Arg::str("C"),
                                Arg::num(10), Arg::str("P"), Arg::num(-3)},
                    false);
        return s;
    }
    Cell element(Var* v, std::initializer_list<double> idx) {
        push_element(v, idx.begin(), static_cast<int>(idx.size()));
        return *pop_cell();
    }
    int owned_count(Var* v) {
        int n = 0;
        for (OwnedBlock* b = v->owned; b; b = b->next) ++n;
        return n;
    }
};

// Fields are laid out back to back: A is a 4-byte int at offset 0, B is one byte at 4, C is 10
// bytes of text at 5, and P follows at 15. Each field record points into the parent's buffer at
// its offset.
TEST_F(TypedDataTest, StructureLayoutAndFieldRecords) {
    Var* s = make_struct("S$");
    EXPECT_EQ(s->flags & (VF_STRUCTURE | VF_OWNS_DATA), VF_STRUCTURE | VF_OWNS_DATA);
    EXPECT_EQ(s->elem_type, 19);
    struct { const char* name; uint32_t offset; int32_t type; } fields[] = {
        {"S.A$", 0, ET_I32}, {"S.B$", 4, ET_U8}, {"S.C$", 5, 10}, {"S.P$", 15, ET_PTR}};
    for (auto& f : fields) {
        Var* r = find_variable(f.name);
        ASSERT_NE(r, nullptr) << f.name;
        EXPECT_EQ(r->field_offset, f.offset) << f.name;
        EXPECT_EQ(r->elem_type, f.type) << f.name;
        EXPECT_EQ(r->parent, s);
        EXPECT_EQ(static_cast<char*>(r->data), static_cast<char*>(s->data) + f.offset);
    }
    // Field names compare without case, so "X" and "x" are a duplicate and the structure is
    // refused.
    call_marked(bi_struct, {Arg::of(var("D$")), Arg::str("X"), Arg::str("x")}, false);
    EXPECT_EQ(vm.stop, 1);   // duplicate field name
    vm.stop = 0;
}

// The numeric stores below convert to the slot's type.
TEST_F(TypedDataTest, TypedSlotStores) {
    make_struct("S$");
    Var* b = find_variable("S.B$");
    set_number(b, 300);
    // Storing 300 into the one-byte field keeps the low 8 bits: 300 - 256 = 44.
    EXPECT_EQ(number_of(b), 44);
    Var* a = find_variable("S.A$");
    set_number(a, -7.9);
    // -7.9 into the int field is truncated toward zero, giving -7.
    EXPECT_EQ(number_of(a), -7);
    Var* c = find_variable("S.C$");
    std::memset(c->data, 'z', 10);
    set_text(c, "ABCDEF");   // fits: copied with its terminator
    EXPECT_EQ(std::memcmp(c->data, "ABCDEF\0zzz", 10), 0);
    // A 14-byte value is cut to the field's 10 bytes with no terminator, so byte 10, the start of
    // P, stays untouched.
    set_value(c, const_cast<char*>("0123456789XYZ"), 0, nullptr, 14);
    EXPECT_EQ(std::memcmp(c->data, "0123456789", 10), 0);
    EXPECT_EQ(static_cast<char*>(c->data)[10], 0);   // the next field is untouched
    set_number(c, 5);   // a number into fixed text changes nothing
    EXPECT_EQ(std::memcmp(c->data, "0123456789", 10), 0);
}

// In a 4-byte text field, "ABCDEF" keeps only "ABCD" and writes no terminator. G's 'q' right after
// it survives, and text_of reads exactly 4 characters.
TEST_F(TypedDataTest, FixedTextFieldKeepsNoTerminator) {
    Var* s = var("T$");
    call_marked(bi_struct, {Arg::of(s), Arg::str("F"), Arg::num(4), Arg::str("G"), Arg::num(-1)}, false);
    Var* f = find_variable("T.F$");
    set_number(find_variable("T.G$"), 'q');
    set_text(f, "ABCDEF");
    EXPECT_EQ(std::memcmp(s->data, "ABCDq", 5), 0);
    EXPECT_EQ(text_of(f), "ABCD");
}

// Text stored through a typed slot is copied into a block that the structure owns. owned_count
// tracks those blocks: 1 after the first text, still 1 after replacing it, and 0 after a numeric
// store clears it.
TEST_F(TypedDataTest, TextSlotsAreOwnedAndReadBackAsText) {
    Var* s = make_struct("S$");
    Var* p = find_variable("S.P$");
    set_text(p, "first");
    ASSERT_EQ(owned_count(s), 1);
    Value v = get_value(p, nullptr);
    ASSERT_TRUE(present_owned_pointer(p, v));
    EXPECT_STREQ(static_cast<char*>(v.data), "first");
    EXPECT_EQ(variable_kind(p), 9);
    set_text(p, "second");
    EXPECT_EQ(owned_count(s), 1);   // the old copy was released
    set_number(p, 0);
    EXPECT_EQ(owned_count(s), 0);
    // A text stored into a numeric field is owned the same way.
    set_text(find_variable("S.A$"), "in a number");
    EXPECT_EQ(owned_count(s), 1);
}

// variable_kind codes are compared as they come back. The second argument changes the answer for a
// list variable, 4 with true and 0 without.
TEST_F(TypedDataTest, ValueKinds) {
    Var* n = var("N$");
    EXPECT_EQ(variable_kind(n), 0);
    set_text(n, "");
    EXPECT_EQ(variable_kind(n), 1);
    n->flags |= VF_WIDE;
    EXPECT_EQ(variable_kind(n), 7);
    Var* s = make_struct("S$");
    EXPECT_EQ(variable_kind(s), 3);
    EXPECT_EQ(variable_kind(find_variable("S.C$")), 1);
    EXPECT_EQ(variable_kind(find_variable("S.A$")), 0);
    Var* a = var("A$");
    call_marked(bi_dim, {Arg::of(a), Arg::num(3)}, false);
    EXPECT_EQ(variable_kind(a), 2);
    call_marked(bi_tdim, {Arg::of(s), Arg::num(2)}, false);
    EXPECT_EQ(variable_kind(s), 8);
    Var* l = var("L$");
    call_marked(bi_list, {Arg::of(l)}, false);
    EXPECT_EQ(variable_kind(l, true), 4);
    EXPECT_EQ(variable_kind(l, false), 0);
}

// With dimensions 3 and 4, index {2,1} maps to flat element 2*4+1 = 9. At 8 bytes an element, that
// is offset 72. A single index then addresses the flat element directly.
TEST_F(TypedDataTest, ArrayIndexing) {
    Var* a = var("A$");
    call_marked(bi_dim, {Arg::of(a), Arg::num(3), Arg::num(4)}, false);
    ASSERT_EQ(a->elem_count, 12u);
    EXPECT_EQ(call(bi_vmax, {Arg::of(a)}).number, 12);
    Cell e = element(a, {2, 1});
    EXPECT_EQ(static_cast<char*>(e.slot), static_cast<char*>(a->data) + 9 * 8);
    set_value(a, nullptr, 42, e.slot, 0);
    EXPECT_EQ(element(a, {9}).number, 42);
    // A count of indices that matches no dimension falls back to element 0.
    EXPECT_EQ(element(a, {1, 2, 3}).slot, a->data);   // wrong index count: element 0
    // 12 is one past the last of 12 elements, and -1 and 1e12 are also out of range. Each is
    // refused with vm.stop set and no variable to write through.
    for (double bad : {12.0, -1.0, 1e12}) {
        Cell out = element(a, {bad});
        EXPECT_EQ(out.var, nullptr) << bad;   // refused: nothing to write through
        EXPECT_EQ(vm.stop, 1);
        vm.stop = 0;
    }
}

// sdim with -2 gives 2-byte elements. Shrinking to 5 leaves a 10-byte block (5 * 2) and keeps
// elements 0 to 4. Growing to 8 zero-fills the new tail and keeps 400 in element 4.
TEST_F(TypedDataTest, SdimRedimKeepsContents) {
    Var* a = var("A$");
    call_marked(bi_sdim, {Arg::of(a), Arg::num(-2), Arg::num(10)}, false);
    EXPECT_EQ(a->elem_type, ET_I16);
    for (int i = 0; i < 10; ++i) set_value(a, nullptr, i * 100, element(a, {double(i)}).slot, 0);
    call_marked(bi_redim, {Arg::of(a), Arg::num(5)}, false);
    EXPECT_EQ(a->elem_count, 5u);
    EXPECT_EQ(arena::block_size(a->data), 10);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(element(a, {double(i)}).number, i * 100);
    call_marked(bi_redim, {Arg::of(a), Arg::num(8)}, false);
    EXPECT_EQ(element(a, {7}).number, 0);
    EXPECT_EQ(element(a, {4}).number, 400);
}

// Growing to 5000 moves the buffer, and the owned-block record's slot pointer is moved to the
// element's new address. Clearing through that new slot releases the block and empties a->owned.
TEST_F(TypedDataTest, RedimRebasesOwnedTextSlots) {
    Var* a = var("A$");
    call_marked(bi_sdim, {Arg::of(a), Arg::num(-3), Arg::num(2)}, false);
    set_value(a, const_cast<char*>("kept"), 0, element(a, {1}).slot, 5);
    call_marked(bi_redim, {Arg::of(a), Arg::num(5000)}, false);
    Cell e = element(a, {1});
    ASSERT_NE(e.data, nullptr);
    EXPECT_STREQ(static_cast<char*>(e.data), "kept");
    EXPECT_EQ(a->owned->slot, e.slot);
    set_value(a, nullptr, 0, e.slot, 0);   // releases through the moved slot record
    EXPECT_EQ(a->owned, nullptr);
}

// In column-major order each field's elements are contiguous: all of A, then all of B. With 3 rows
// that gives 10,11,12,20,21,22. Redim to 4 grows each column in place, so a zero follows each one.
TEST_F(TypedDataTest, ColumnMajorArrayOfStructures) {
    Var* s = var("R$");
    call_marked(bi_struct, {Arg::of(s), Arg::str("A"), Arg::str("B")}, false);
    call_marked(bi_columnmajor, {Arg::of(s)}, false);
    call_marked(bi_tdim, {Arg::of(s), Arg::num(3)}, false);
    Var* fa = find_variable("R.A$");
    Var* fb = find_variable("R.B$");
    for (int i = 0; i < 3; ++i) {
        set_value(fa, nullptr, 10 + i, element(fa, {double(i)}).slot, 0);
        set_value(fb, nullptr, 20 + i, element(fb, {double(i)}).slot, 0);
    }
    const int32_t expected[] = {10, 11, 12, 20, 21, 22};
    EXPECT_EQ(std::memcmp(s->data, expected, sizeof expected), 0);
    call_marked(bi_redim, {Arg::of(s), Arg::num(4)}, false);
    const int32_t grown[] = {10, 11, 12, 0, 20, 21, 22, 0};
    EXPECT_EQ(std::memcmp(s->data, grown, sizeof grown), 0);
    EXPECT_EQ(element(fb, {2}).number, 22);

    // tdim on a variable that is not a structure is refused.
    call_marked(bi_tdim, {Arg::of(var("N$")), Arg::num(2)}, false);
    EXPECT_EQ(vm.stop, 1);   // not a structure
    vm.stop = 0;
}

// One index on a structure selects a field by position. Index 9 is past its four fields, and the
// cell then refers to the structure itself. On text, one index reads a character, with 0 past the
// end. Two indices take a piece of the given length, and length 0 means up to the end.
TEST_F(TypedDataTest, StructureFieldByPositionAndRawReads) {
    Var* s = make_struct("S$");
    set_number(find_variable("S.A$"), 5);
    Cell f = element(s, {0});
    EXPECT_EQ(f.var, find_variable("S.A$"));
    EXPECT_EQ(f.number, 5);
    EXPECT_EQ(element(s, {9}).var, s);
    Var* t = var("T$");
    set_text(t, "hello");
    EXPECT_EQ(element(t, {1}).number, 'e');
    EXPECT_EQ(element(t, {99}).number, 0);   // outside the text: nothing read
    Cell piece = element(t, {1, 3});
    EXPECT_STREQ(static_cast<char*>(piece.data), "ell");
    Cell tail = element(t, {2, 0});
    EXPECT_STREQ(static_cast<char*>(tail.data), "lo");
}

// A plain copy gets its own buffer and its own owned text blocks, so changing C.P$ leaves S.P$ as
// "shared?". A reference copy shares the buffer without VF_OWNS_DATA, so a write through REF.A$
// shows up in S.A$.
TEST_F(TypedDataTest, StructureCopiesAreIndependent) {
    Var* s = make_struct("S$");
    set_number(find_variable("S.A$"), 9);
    set_text(find_variable("S.P$"), "shared?");
    Var* c = var("C$");
    copy_structure(c, s, false);
    ASSERT_NE(c->data, s->data);
    EXPECT_EQ(number_of(find_variable("C.A$")), 9);
    Var* cp = find_variable("C.P$");
    ASSERT_NE(cp, nullptr);
    Value v = get_value(cp, nullptr);
    ASSERT_TRUE(present_owned_pointer(cp, v));
    EXPECT_STREQ(static_cast<char*>(v.data), "shared?");
    EXPECT_NE(c->owned->block, s->owned->block);
    set_text(cp, "changed");
    Value orig = get_value(find_variable("S.P$"), nullptr);
    present_owned_pointer(find_variable("S.P$"), orig);
    EXPECT_STREQ(static_cast<char*>(orig.data), "shared?");

    Var* r = var("REF$");
    copy_structure(r, s, true);
    EXPECT_EQ(r->data, s->data);
    EXPECT_FALSE(r->flags & VF_OWNS_DATA);
    set_number(resolve_alias(find_variable("REF.A$")), 77);
    EXPECT_EQ(number_of(find_variable("S.A$")), 77);
}

// With 4-byte elements, element 2's owned slot sits at data + 8. copy_array gives B its own block
// for that slot, so freeing A leaves B's "t" readable.
TEST_F(TypedDataTest, ArrayCopyDuplicatesOwnedBlocks) {
    Var* a = var("A$");
    call_marked(bi_sdim, {Arg::of(a), Arg::num(-4), Arg::num(3)}, false);
    set_value(a, const_cast<char*>("t"), 0, element(a, {2}).slot, 2);
    Var* b = var("B$");
    copy_array(b, a, false);
    EXPECT_EQ(b->elem_count, 3u);
    ASSERT_NE(b->owned, nullptr);
    EXPECT_EQ(b->owned->slot, static_cast<char*>(b->data) + 8);
    EXPECT_NE(b->owned->block, a->owned->block);
    EXPECT_STREQ(static_cast<char*>(element(b, {2}).data), "t");
    free_value(a, false);
    EXPECT_STREQ(static_cast<char*>(element(b, {2}).data), "t");
}

// After bi_type with -2, the scalar keeps the low 16 bits as signed: 70000 - 65536 = 4464.
TEST_F(TypedDataTest, TypedScalarAndEmpty) {
    Var* t = var("T$");
    set_number(t, 1);
    call_marked(bi_type, {Arg::of(t), Arg::num(-2)}, false);
    set_number(t, 70000);
    EXPECT_EQ(number_of(t), 4464);   // low 16 bits, signed
    Var* s = make_struct("S$");
    // bi_empty frees the structure's buffer and clears the fields' data pointers as well, so a
    // later write through a field has no buffer to land in.
    call_marked(bi_empty, {Arg::of(s)}, false);
    EXPECT_EQ(s->data, nullptr);
    EXPECT_EQ(find_variable("S.A$")->data, nullptr);   // fields no longer point into the freed buffer
    set_number(find_variable("S.A$"), 3);                 // and writes through them are harmless
}

}  // namespace
}  // namespace zal::test
