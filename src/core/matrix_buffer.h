// Matrix values: a flat run of 9-byte items (a little-endian double and a
// tag byte) closed by an end item. A matrix is one arena block: the texts
// and nested matrices of its items are stored in the same block after
// the end item, and such an item's double holds their offset from the
// start of the matrix that holds the item. Any byte copy of the block is
// therefore a complete copy, and freeing the block frees everything.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zal {

namespace arena { struct Heap; }

constexpr size_t kMatrixItemBytes = 9;
// Copies follow nested matrices this many levels below the top matrix (a
// bound for damaged blocks); the conversions treat a matrix nested at this
// level or deeper as empty.
constexpr int kMatrixMaxDepth = 256;

enum MatrixTag : uint8_t {
    MT_NUMBER = 1,
    MT_TEXT = 2,
    MT_MATRIX = 3,
    MT_END = 4,
};

// A read-only look at a matrix; reads never go past `limit` bytes.
struct MatrixView {
    const uint8_t* base = nullptr;
    size_t limit = 0;
    size_t items = 0;

    // The view of the matrix at base with at most limit bytes.
    static MatrixView at(const uint8_t* base, size_t limit);
    // Number of items before the end item.
    size_t count() const { return items; }
    // Items, nested matrices replaced by their own deep counts.
    size_t deep_count() const;
    // Bytes of the whole matrix: items, end item, texts and nested matrices.
    size_t bytes() const;
};

struct MatrixItem {
    uint8_t tag = MT_NUMBER;
    double number = 0;            // MT_NUMBER (and the raw double of the others)
    std::string_view text;        // MT_TEXT
    MatrixView matrix;            // MT_MATRIX
};

// The view of a matrix block (an arena block start); an empty view for
// anything else.
MatrixView matrix_view(const void* matrix);
// Item i (i < count()).
MatrixItem matrix_item(const MatrixView& m, size_t i);

// Collects items and lays them out as one block.
class MatrixBuilder {
public:
    void add_number(double number);
    void add_text(std::string_view text);
    void add_matrix(const MatrixView& matrix);
    void add_item(const MatrixItem& item);
    // A nested matrix made by another builder.
    void add_built(const MatrixBuilder& nested);
    size_t size() const { return items_.size(); }
    // The laid-out matrix.
    std::string bytes() const;
    // A new block from the heap (null heap: the process heap), or null.
    void* finish(arena::Heap* heap) const;

private:
    struct Pending {
        uint8_t tag;
        double number;
        std::string payload;   // text with its terminating zero, or matrix bytes
    };
    std::vector<Pending> items_;
};

// A standalone block holding a copy of the matrix.
void* matrix_copy(arena::Heap* heap, const MatrixView& matrix);
// An empty matrix (end item only).
void* matrix_empty(arena::Heap* heap);

}  // namespace zal
