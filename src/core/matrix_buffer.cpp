/*
 * Reads and builds the matrix block layout. MatrixView::at counts items up to the end tag without
 * reading past a byte limit. matrix_item decodes one item and checks that a text or nested-matrix
 * offset points into the payload area. Total bytes and deep counts recurse through nested items
 * under a depth bound. MatrixBuilder keeps each item with its payload, then lays out the items,
 * the end item and the payloads in one pass, writing each payload's offset into its item's double.
 * matrix_copy goes through the builder, so a copy is rebuilt item by item rather than byte-copied.
 */
#include "core/matrix_buffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/arena.h"

namespace zal {

namespace {

// Nested matrices lie further into the block at every level; the bound
// only limits the recursion a damaged block could cause.
constexpr int kMaxDepth = kMatrixMaxDepth;

double read_double(const uint8_t* p) {
    double d;
    std::memcpy(&d, p, sizeof d);
    return d;
}

// The offset an item's double names, when it lies in [first, limit).
bool payload_offset(double d, size_t first, size_t limit, size_t* offset) {
    // The check rejects NaN, negatives, fractions and offsets before first. With two items, first
    // is 27: 27 is accepted, while 26 and 27.5 are not.
    if (!(d >= 0) || d >= static_cast<double>(limit)) return false;
    size_t o = static_cast<size_t>(d);
    if (o < first || static_cast<double>(o) != d) return false;
    *offset = o;
    return true;
}

size_t bytes_of(const MatrixView& m, int depth) {
    size_t n = m.count();
    // The smallest size is the item run plus the end item, cut to the limit; payloads can only
    // push it further.
    size_t end = std::min(m.limit, (n + 1) * kMatrixItemBytes);
    if (depth >= kMaxDepth) return end;
    for (size_t i = 0; i < n; ++i) {
        MatrixItem item = matrix_item(m, i);
        if (item.tag == MT_TEXT && !item.text.empty()) {
            size_t o = static_cast<size_t>(reinterpret_cast<const uint8_t*>(item.text.data()) - m.base);
            // The +1 counts the text's terminating zero.
            end = std::max(end, std::min(m.limit, o + item.text.size() + 1));
        } else if (item.tag == MT_MATRIX && item.matrix.base) {
            size_t o = static_cast<size_t>(item.matrix.base - m.base);
            end = std::max(end, o + bytes_of(item.matrix, depth + 1));
        }
    }
    return end;
}

size_t deep_count_of(const MatrixView& m, int depth) {
    size_t n = m.count();
    size_t total = 0;
    for (size_t i = 0; i < n; ++i) {
        MatrixItem item = matrix_item(m, i);
        // A nested matrix at the depth bound counts as one item instead of being followed.
        total += item.tag == MT_MATRIX && depth < kMaxDepth ? deep_count_of(item.matrix, depth + 1) : 1;
    }
    return total;
}

}  // namespace

MatrixView MatrixView::at(const uint8_t* base, size_t limit) {
    MatrixView m{base, limit, 0};
    size_t n = 0;
    while ((n + 1) * kMatrixItemBytes <= limit && base[n * kMatrixItemBytes + 8] != MT_END) ++n;
    // A block without end item counts only the items that leave room for one.
    if ((n + 1) * kMatrixItemBytes > limit && n > 0) --n;
    m.items = n;
    return m;
}

size_t MatrixView::deep_count() const { return deep_count_of(*this, 0); }

size_t MatrixView::bytes() const { return bytes_of(*this, 0); }

MatrixView matrix_view(const void* matrix) {
    long size = matrix ? arena::block_size(matrix) : -1;
    // A block too small for one end item, or a null pointer, gives an empty view.
    if (size < static_cast<long>(kMatrixItemBytes)) return {};
    return MatrixView::at(static_cast<const uint8_t*>(matrix), static_cast<size_t>(size));
}

MatrixItem matrix_item(const MatrixView& m, size_t i) {
    MatrixItem item;
    if (!m.base || (i + 1) * kMatrixItemBytes > m.limit) return item;
    const uint8_t* p = m.base + i * kMatrixItemBytes;
    item.number = read_double(p);
    item.tag = p[8];
    // Payload offsets must lie past this matrix's end item, so they never point into its own item
    // run.
    size_t first = (m.count() + 1) * kMatrixItemBytes;
    size_t o = 0;
    if (item.tag == MT_TEXT) {
        if (payload_offset(item.number, first, m.limit, &o)) {
            const char* text = reinterpret_cast<const char*>(m.base + o);
            // A text needs its terminator inside the limit; without one the item keeps an empty
            // text.
            const void* zero = std::memchr(text, 0, m.limit - o);
            if (zero) item.text = std::string_view(text, static_cast<const char*>(zero) - text);
        }
    } else if (item.tag == MT_MATRIX) {
        if (payload_offset(item.number, first, m.limit, &o)) item.matrix = MatrixView::at(m.base + o, m.limit - o);
    } else {
        // Any other tag byte is read as a number.
        item.tag = MT_NUMBER;
    }
    return item;
}

void MatrixBuilder::add_number(double number) { items_.push_back({MT_NUMBER, number, {}}); }

void MatrixBuilder::add_text(std::string_view text) {
    std::string payload(text);
    payload.push_back('\0');
    items_.push_back({MT_TEXT, 0, std::move(payload)});
}

void MatrixBuilder::add_matrix(const MatrixView& matrix) {
    size_t n = matrix.base ? matrix.bytes() : 0;
    if (n == 0) {
        std::string empty(kMatrixItemBytes, '\0');
        // An empty nested matrix is stored as a lone end item.
        empty[8] = static_cast<char>(MT_END);
        items_.push_back({MT_MATRIX, 0, std::move(empty)});
        return;
    }
    std::string payload(reinterpret_cast<const char*>(matrix.base), n);
    // The copy must end its item run even when the source was cut short.
    size_t count = matrix.count();
    // The copy is padded, if needed, so the end item written next lies inside it.
    if ((count + 1) * kMatrixItemBytes > payload.size()) payload.resize((count + 1) * kMatrixItemBytes, '\0');
    payload[count * kMatrixItemBytes + 8] = static_cast<char>(MT_END);
    items_.push_back({MT_MATRIX, 0, std::move(payload)});
}

void MatrixBuilder::add_item(const MatrixItem& item) {
    if (item.tag == MT_TEXT) add_text(item.text);
    else if (item.tag == MT_MATRIX) add_matrix(item.matrix);
    else add_number(item.number);
}

void MatrixBuilder::add_built(const MatrixBuilder& nested) { items_.push_back({MT_MATRIX, 0, nested.bytes()}); }

std::string MatrixBuilder::bytes() const {
    // The header has room for every item plus the end item. With two items, payloads start at byte
    // 27.
    size_t header = (items_.size() + 1) * kMatrixItemBytes;
    size_t total = header;
    for (const Pending& p : items_) total += p.payload.size();
    std::string block(total, '\0');
    size_t offset = header;
    for (size_t i = 0; i < items_.size(); ++i) {
        const Pending& p = items_[i];
        double d = p.number;
        if (p.tag != MT_NUMBER) {
            // The offset is counted from this block's start. A nested matrix's own offsets are
            // relative to its own start, so its bytes are copied unchanged.
            d = static_cast<double>(offset);
            std::memcpy(block.data() + offset, p.payload.data(), p.payload.size());
            offset += p.payload.size();
        }
        std::memcpy(block.data() + i * kMatrixItemBytes, &d, sizeof d);
        block[i * kMatrixItemBytes + 8] = static_cast<char>(p.tag);
    }
    block[items_.size() * kMatrixItemBytes + 8] = static_cast<char>(MT_END);
    return block;
}

void* MatrixBuilder::finish(arena::Heap* heap) const {
    std::string laid_out = bytes();
    void* block = arena::alloc(heap, laid_out.size());
    if (block) std::memcpy(block, laid_out.data(), laid_out.size());
    return block;
}

void* matrix_copy(arena::Heap* heap, const MatrixView& matrix) {
    MatrixBuilder b;
    size_t n = matrix.count();
    for (size_t i = 0; i < n; ++i) b.add_item(matrix_item(matrix, i));
    return b.finish(heap);
}

void* matrix_empty(arena::Heap* heap) { return MatrixBuilder().finish(heap); }

}  // namespace zal
