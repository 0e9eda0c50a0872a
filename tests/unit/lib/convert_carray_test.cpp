// freecarray frees the texts a C array points to, and only live blocks of
// a C array that lies inside one block.
#include <cstring>

#include "lib/convert_handlers.h"
#include "lib_fixture.h"

namespace zal::libtest {
namespace {

// The helper copies a C string into the application's heap, so its address can go into a C array;
// a one-letter text takes a block of 2 bytes, counting its terminator.
class CArray : public LibTest {
protected:
    char* text(const char* s) { return arena::strdup(app->heap, s); }
};

TEST_F(CArray, FreesEveryTextOfTheArray) {
    char* a = text("a");
    char* b = text("b");
    // Eight bytes hold two 32-bit addresses, and the array's own block must still report 8 bytes
    // once its texts are freed.
    auto* entries = static_cast<uint32_t*>(arena::alloc(app->heap, 8));
    entries[0] = arena::address_of(a);
    entries[1] = arena::address_of(b);
    call(bi_freecarray, {num(arena::address_of(entries)), num(2)});
    // A freed block reports size -1.
    EXPECT_EQ(arena::block_size(a), -1);
    EXPECT_EQ(arena::block_size(b), -1);
    EXPECT_EQ(arena::block_size(entries), 8) << "the array itself stays";
}

TEST_F(CArray, CountBeyondTheArrayFreesNothing) {
    char* a = text("a");
    auto* entries = static_cast<uint32_t*>(arena::alloc(app->heap, 4));
    entries[0] = arena::address_of(a);
    // The count asks for two entries, but the block holds only one 4-byte entry, so nothing is
    // freed, not even the first text, whose block keeps its size of 2.
    call(bi_freecarray, {num(arena::address_of(entries)), num(2)});
    EXPECT_EQ(arena::block_size(a), 2);
}

TEST_F(CArray, ListOfTextsStopsAtTheEndOfEachBlock) {
    // Three bytes with no terminating zero, so the list entry may only take the text up to the
    // block's end, giving "xyz".
    auto* unterminated = static_cast<char*>(arena::alloc(app->heap, 3));
    std::memcpy(unterminated, "xyz", 3);
    auto* entries = static_cast<uint32_t*>(arena::alloc(app->heap, 8));
    entries[0] = arena::address_of(unterminated);
    entries[1] = 12345;   // no block there
    // The answer is the number of entries; the address with no block becomes the empty text after
    // the comma.
    EXPECT_EQ(call(bi_carraytolist, {num(arena::address_of(entries)), num(2), var("L$")}), N(2));
    EXPECT_EQ(call(bi_listtostr, {var("L$"), str(","), str(""), str("")}), T("xyz,"));
}

}  // namespace
}  // namespace zal::libtest
