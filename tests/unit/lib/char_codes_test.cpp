// chr and wchr, the width conversions wide/apichar/char/iswide with their
// address argument, and the character classes.
#include "lib/address_text.h"
#include "lib/lib_handlers.h"
#include "lib_fixture.h"

namespace zal::libtest {
namespace {

// One row of the table below: the handler, its arguments and the expected result.
struct Case {
    const char* label;
    Handler routine;
    std::vector<Arg> args;
    Out expected;
};

// Adds a helper that puts raw bytes in the application heap and returns their address as a number,
// for the address-argument forms of the built-ins.
class CharCodes : public LibTest {
protected:
    // A block of exactly these bytes (no terminator added).
    double block_of(const std::string& bytes) {
        // Exactly bytes.size() bytes are allocated, so the built-ins must stop at the block's size
        // when reading.
        void* p = arena::alloc(app->heap, bytes.size());
        std::memcpy(p, bytes.data(), bytes.size());
        // The address is returned as a double because the built-ins take it as an ordinary numeric
        // argument.
        return arena::address_of(p);
    }
};

TEST_F(CharCodes, TableOfCases) {
    // chr keeps the low 8 bits, so 322 gives "B" and -1 gives byte 0xFF, and it accepts numeric
    // text such as "0x41". wchr keeps the low 16 bits. A number that is no arena address reads as
    // empty and not wide. isdigit of empty text gives 1. A numeric argument is one code, and a
    // code up to 255 is tested as an 8-bit character, so 0xA0 is not a space while the wide
    // no-break space is.
    const std::vector<Case> cases = {
        {"chr", bi_chr, {num(65)}, T("A")},
        {"chr of 0 is empty", bi_chr, {num(0)}, T("")},
        {"chr keeps the low 8 bits", bi_chr, {num(256 + 66)}, T("B")},
        {"chr of a negative code", bi_chr, {num(-1)}, T("\xff")},
        {"chr of numeric text", bi_chr, {str("0x41")}, T("A")},
        {"wchr", bi_wchr, {num(65)}, W("A")},
        {"wchr of 0 is empty", bi_wchr, {num(0)}, W("")},
        {"wchr is unsigned 16 bits", bi_wchr, {num(0x10000 + 0xE9)}, W("\xe9")},

        {"wide of 8-bit text", bi_wide, {str("ab\xe9")}, W("ab\xe9")},
        {"wide of wide text", bi_wide, {wstr("\x80x")}, W("\x80x")},
        {"apichar is wide", bi_wide, {str("xy")}, W("xy")},
        {"char of wide text", bi_char, {wstr("\x80x")}, T("\x80x")},
        {"char of 8-bit text", bi_char, {str("xy")}, T("xy")},
        {"iswide of 8-bit text", bi_iswide, {str("a")}, N(0)},
        {"iswide of wide text outside Latin-1", bi_iswide, {wstr("\x80")}, N(1)},
        {"iswide of wide text", bi_iswide, {wstr("abc")}, N(1)},
        {"an address outside the arena reads nothing", bi_char, {num(4096)}, T("")},
        {"iswide of nothing", bi_iswide, {num(4096)}, N(0)},

        {"isdigit of empty text", bi_isdigit, {str("")}, N(1)},
        {"isdigit of 12a", bi_isdigit, {str("12a")}, N(0)},
        {"isdigit of 123", bi_isdigit, {str("123")}, N(1)},
        {"isdigit of a code", bi_isdigit, {num('7')}, N(1)},
        {"isalpha of a code", bi_isalpha, {num('A')}, N(1)},
        {"isalpha of an 8-bit letter above 127", bi_isalpha, {str("\xe9")}, N(0)},
        {"isalpha of a wide accented letter", bi_isalpha, {wstr("\xe9")}, N(1)},
        {"isalpha of a wide code", bi_isalpha, {num(0x416)}, N(1)},
        {"isalpha of a negative code", bi_isalpha, {num(-65)}, N(0)},
        {"isalnum", bi_isalnum, {str("a1B2")}, N(1)},
        {"isupper", bi_isupper, {str("ABC")}, N(1)},
        {"isupper fails on lower", bi_isupper, {str("ABc")}, N(0)},
        {"islower of wide", bi_islower, {wstr("\xe9\xdf")}, N(1)},
        {"isspace", bi_isspace, {str(" \t\r\n")}, N(1)},
        {"a code up to 255 is an 8-bit character", bi_isspace, {num(0xA0)}, N(0)},
        {"isspace of a wide no-break space", bi_isspace, {wstr("\xa0")}, N(1)},
        {"iscntrl", bi_iscntrl, {num(27)}, N(1)},
        {"isprint", bi_isprint, {str("a b~")}, N(1)},
        {"isprint of a control", bi_isprint, {str("a\x01")}, N(0)},
        {"ispunct", bi_ispunct, {str("!?.,")}, N(1)},
        {"ispunct of a space", bi_ispunct, {str(" ")}, N(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(call(c.routine, c.args), c.expected);
    }
}

// The block's contents decide the width: three 8-bit bytes read as narrow, and the bytes of a wide
// string read as wide.
TEST_F(CharCodes, AddressesOfBlocksAreReadWithinTheBlock) {
    // 8-bit text of three characters without a terminator: neither width
    // reads past the block.
    double narrow = block_of("abc");
    EXPECT_EQ(call(bi_iswide, {num(narrow)}), N(0));
    EXPECT_EQ(call(bi_char, {num(narrow)}), T("abc"));
    EXPECT_EQ(call(bi_wide, {num(narrow)}), W("abc"));

    std::u16string units = u"h\u00e9\u20ac";
    // The three units are copied as their raw bytes, six in all. Converting to 8-bit gives byte
    // 0xE9 for the second unit and 0x80 for the third.
    double wide = block_of(std::string(reinterpret_cast<const char*>(units.data()), units.size() * 2));
    EXPECT_EQ(call(bi_iswide, {num(wide)}), N(1));
    EXPECT_EQ(call(bi_char, {num(wide)}), T("h\xe9\x80"));
    // Two ASCII units are followed by a zero unit that ends the text, so the block reads as "hi"
    // in both widths.
    double ascii_wide = block_of(std::string("h\0i\0\0\0", 6));
    EXPECT_EQ(call(bi_iswide, {num(ascii_wide)}), N(1));
    EXPECT_EQ(call(bi_char, {num(ascii_wide)}), T("hi"));
    EXPECT_EQ(call(bi_wide, {num(ascii_wide)}), W("hi"));
}

// Each row gives a byte block and whether detect_wide reads it as wide. The inline notes use the
// rule's own letters.
TEST_F(CharCodes, DetectionRule) {
    struct Rule {
        std::string bytes;
        bool wide;
    } rules[] = {
        {std::string("\0\0", 2), true},              // W is 0
        {std::string("a\0b\0\0\0", 6), true},        // ASCII wide: B is 1
        {std::string("ab\0\0", 4), false},           // two bytes pair into one unit
        {std::string("\xe9\0\0\0", 4), true},        // Latin-1 wide
        {std::string("\xac\x20\0\0", 4), false},     // the euro sign as wide text
        {std::string("a", 1), true},                 // odd block: no full unit, so W is 0
    };
    for (const Rule& r : rules) {
        SCOPED_TRACE(r.bytes);
        // detect_wide takes unsigned bytes and the block length, so embedded zero bytes are
        // counted.
        EXPECT_EQ(detect_wide(reinterpret_cast<const unsigned char*>(r.bytes.data()), r.bytes.size()), r.wide);
    }
}

// A memory-block variable passed in place of an address is detected and read by the same rule. Its
// six bytes form two ASCII units and a zero unit.
TEST_F(CharCodes, MemoryBlockVariablesAreDetected) {
    set_block("B$", std::string("w\0x\0\0\0", 6));
    EXPECT_EQ(call(bi_iswide, {var("B$")}), N(1));
    EXPECT_EQ(call(bi_char, {var("B$")}), T("wx"));
}

}  // namespace
}  // namespace zal::libtest
