// The matrix block: layout of items, texts and nested matrices, copies by
// bytes, and reads of damaged blocks that must stay inside the block.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/matrix_buffer.h"
#include "platform/arena.h"

namespace zal::test {
namespace {

// [1, "ab", [2, "c"]]
void* sample(arena::Heap* heap) {
    MatrixBuilder nested;
    nested.add_number(2);
    nested.add_text("c");
    MatrixBuilder b;
    b.add_number(1);
    b.add_text("ab");
    b.add_built(nested);
    return b.finish(heap);
}

std::string describe(const MatrixView& m) {
    std::string out;
    for (size_t i = 0; i < m.count(); ++i) {
        MatrixItem item = matrix_item(m, i);
        if (item.tag == MT_NUMBER) out += std::to_string(static_cast<int>(item.number));
        else if (item.tag == MT_TEXT) out += "'" + std::string(item.text) + "'";
        else out += "[" + describe(item.matrix) + "]";
        out += " ";
    }
    return out;
}

class MatrixBuffer : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(arena::init()); }
};

TEST_F(MatrixBuffer, ItemsCountsAndBytes) {
    void* m = sample(nullptr);
    MatrixView v = matrix_view(m);
    EXPECT_EQ(describe(v), "1 'ab' [2 'c' ] ");
    EXPECT_EQ(v.count(), 3u);
    EXPECT_EQ(v.deep_count(), 4u);
    EXPECT_EQ(v.bytes(), static_cast<size_t>(arena::block_size(m)));
    EXPECT_EQ(matrix_view(matrix_empty(nullptr)).count(), 0u);
    arena::free(m);
}

// Texts and nested matrices are found by offsets: a byte copy of the block
// is a whole matrix that no longer depends on the original.
TEST_F(MatrixBuffer, ByteCopyStandsAlone) {
    void* m = sample(nullptr);
    long size = arena::block_size(m);
    void* copy = arena::alloc(nullptr, static_cast<size_t>(size));
    std::memcpy(copy, m, static_cast<size_t>(size));
    std::memset(m, 0xEE, static_cast<size_t>(size));
    arena::free(m);
    EXPECT_EQ(describe(matrix_view(copy)), "1 'ab' [2 'c' ] ");
    void* nested = matrix_copy(nullptr, matrix_item(matrix_view(copy), 2).matrix);
    EXPECT_EQ(describe(matrix_view(nested)), "2 'c' ");
    arena::free(nested);
    arena::free(copy);
}

// A program can write any bytes into a matrix through raw memory: every
// read stays inside the block.
// Byte 8 of the end item (the fourth item) of the sample.
constexpr size_t kEndTag = 3 * kMatrixItemBytes + 8;

struct Damage {
    const char* name;
    size_t offset;     // where the double is written
    double value;      // written as the item's double (the end tag is overwritten instead)
};

class DamagedMatrix : public MatrixBuffer, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedMatrix, ReadsStayInsideTheBlock) {
    auto* m = static_cast<uint8_t*>(sample(nullptr));
    const Damage& d = GetParam();
    if (d.offset == kEndTag) m[d.offset] = 0x7F;
    else std::memcpy(m + d.offset, &d.value, sizeof d.value);
    MatrixView v = matrix_view(m);
    std::string seen = describe(v);   // must not read outside (checked by the sanitizers)
    EXPECT_LE(v.bytes(), static_cast<size_t>(arena::block_size(m))) << seen;
    void* copy = matrix_copy(nullptr, v);
    ASSERT_NE(copy, nullptr);
    EXPECT_LE(matrix_view(copy).count(), v.count());
    arena::free(copy);
    arena::free(m);
}

INSTANTIATE_TEST_SUITE_P(
    Offsets, DamagedMatrix,
    ::testing::Values(Damage{"TextOffsetPastEnd", 9, 1e9}, Damage{"TextOffsetNegative", 9, -1.0},
                      Damage{"TextOffsetInsideItems", 9, 3}, Damage{"NestedOffsetZero", 18, 0},
                      Damage{"NestedOffsetHuge", 18, 4e9}, Damage{"EndTagCleared", kEndTag, 0},
                      Damage{"TextOffsetFraction", 9, 40.5}),
    [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zal::test
