// compress, uncompress, encrypt, crc16, crc32 and hash as programs call
// them: buffers are texts, memory blocks or addresses, and nothing is read
// or written outside the block an argument names.
#include <cstring>

#include "lib/checksums.h"
#include "lib/codec_handlers.h"
#include "lib_fixture.h"

namespace zal::libtest {
namespace {

class CodecBuiltins : public LibTest {
protected:
    std::string block_bytes(const char* name) {
        Var* v = resolve_alias(find_variable(name));
        long n = arena::block_size(v->data);
        return std::string(static_cast<const char*>(v->data), static_cast<size_t>(n));
    }
    double address_of(const char* name) { return arena::address_of(resolve_alias(find_variable(name))->data); }
};

TEST_F(CodecBuiltins, ChecksumsOfTexts) {
    EXPECT_EQ(call(bi_crc16, {str("123456789"), num(9)}), N(47933));
    EXPECT_EQ(call(bi_crc32, {str("123456789"), num(9)}), N(-873187034));
    EXPECT_EQ(call(bi_hash, {num(7), str("a"), num(1)}), N(177670));
    EXPECT_EQ(call(bi_hash, {num(12), str("a"), num(1)}), N(0));
    // A length past the text reads its terminator and no further.
    std::string with_zero("abc", 4);
    double whole = static_cast<int32_t>(crc32_reflected(reinterpret_cast<const uint8_t*>(with_zero.data()), 4));
    EXPECT_EQ(call(bi_crc32, {str("abc"), num(1000)}), N(whole));
    EXPECT_EQ(call(bi_crc32, {str("abc"), num(-5)}), N(0));
}

TEST_F(CodecBuiltins, AddressesMustStartABlock) {
    set_text("T$", "123456789");
    EXPECT_EQ(call(bi_crc32, {num(address_of("T$")), num(9)}), N(-873187034));
    EXPECT_EQ(call(bi_crc32, {num(address_of("T$") + 1), num(8)}), N(0));
    EXPECT_EQ(call(bi_crc32, {num(12345), num(8)}), N(0));
    EXPECT_EQ(call(bi_compress, {num(2), num(address_of("T$") + 1), var("T$"), num(3)}), N(0));
}

TEST_F(CodecBuiltins, RoundTripThroughTextsAndBlocks) {
    const std::string input = "to be or not to be, that is the question: to be or not to be";
    for (int method = 0; method <= 2; ++method) {
        SCOPED_TRACE(method);
        set_text("SRC$", input);
        set_block("PACKED$", std::string(200, '\0'));
        Out n = call(bi_compress, {num(method), var("SRC$"), var("PACKED$"), num(static_cast<double>(input.size()))});
        ASSERT_EQ(n.kind, Out::Number);
        ASSERT_GT(n.number, 0);
        set_block("BACK$", std::string(input.size(), '*'));
        EXPECT_EQ(call(bi_uncompress, {num(method), var("PACKED$"), var("BACK$"), num(n.number)}), Out{});
        EXPECT_EQ(block_bytes("BACK$"), input);
    }
}

TEST_F(CodecBuiltins, TooSmallDestinationIsLeftAlone) {
    set_text("SRC$", "abcdefghijklmnopqrstuvwxyz");
    set_block("SMALL$", "0123");
    EXPECT_EQ(call(bi_compress, {num(0), var("SRC$"), var("SMALL$"), num(26)}), N(0));
    EXPECT_EQ(block_bytes("SMALL$"), "0123");
    // The stream fits even though the worst case would not: it is written.
    set_block("TIGHT$", std::string(12, '-'));
    set_text("RUNS$", "aaaaaaaaaabbbbbbbbbb");
    EXPECT_EQ(call(bi_compress, {num(0), var("RUNS$"), var("TIGHT$"), num(20)}), N(7));
    EXPECT_EQ(block_bytes("TIGHT$").substr(0, 7), std::string("\0\0\x09" "a\0\x09" "b", 7));
}

TEST_F(CodecBuiltins, DecodingStopsAtTheDestinationsEnd) {
    set_block("PACKED$", std::string("\0\0\xff\xff" "z", 5));   // a run of 32768 z
    set_block("DST$", std::string(10, '.'));
    call(bi_uncompress, {num(0), var("PACKED$"), var("DST$"), num(5)});
    EXPECT_EQ(block_bytes("DST$"), std::string(10, 'z'));
    // A compressed length past the source is cut to the source.
    set_block("DST$", std::string(10, '.'));
    call(bi_uncompress, {num(2), var("PACKED$"), var("DST$"), num(1e9)});
    EXPECT_EQ(block_bytes("DST$"), std::string(10, '.'));
}

TEST_F(CodecBuiltins, EncryptInPlace) {
    set_text("T$", "secret");
    call(bi_encrypt, {var("T$"), num(6), str("pw"), num(1)});
    EXPECT_NE(block_bytes("T$").substr(0, 6), "secret");
    call(bi_encrypt, {var("T$"), num(6), str("pw"), num(0)});
    EXPECT_EQ(value_of("T$"), T("secret"));
    // -1: the whole storage, terminator included.
    call(bi_encrypt, {var("T$"), num(-1), str("\x01"), num(1)});
    EXPECT_EQ(block_bytes("T$"), std::string("rebrdt\xff", 7));
    call(bi_encrypt, {var("T$"), num(-1), str("\x01"), num(0)});
    // Wide text scrambles 16-bit units.
    set_wide("W$", "ab");
    call(bi_encrypt, {var("W$"), num(-1), str("\x01"), num(1)});
    EXPECT_EQ(block_bytes("W$"), std::string("`\0b\0\xff\xff", 6));
    call(bi_encrypt, {var("W$"), num(100), str("\x01"), num(0)});
    EXPECT_EQ(value_of("W$"), W("ab"));
}

}  // namespace
}  // namespace zal::libtest
