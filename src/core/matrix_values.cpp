/*
 * Connects matrices to cells and variables. cell_matrix finds the matrix a cell stands for.
 * push_matrix_item pushes one item as an element reference whose slot points into the owner's
 * block. matrix_item_at turns such a slot back into an index, and matrix_store_item uses that
 * index to write through the reference. matrix_add_value and push_matrix_result build and publish
 * new matrix blocks.
 */
#include "core/matrix_values.h"

#include <cstring>

#include "core/scope.h"
#include "core/var_names.h"
#include "platform/arena.h"

namespace zal {

// An array variable (elem_count set) gives no matrix, even when marked VF_MATRIX; then the view is
// empty.
MatrixView cell_matrix(const Cell& c) {
    if (c.flags & CF_MATRIX) return matrix_view(c.data);
    Var* v = resolve_alias(c.var);
    if (v && (v->flags & VF_MATRIX) && !v->elem_count) return matrix_view(v->data);
    return {};
}

void push_matrix_item(Var* v, const MatrixView& m, size_t i) {
    // Slot of item i lies i * kMatrixItemBytes past v's data; matrix_item_at reverses this
    // arithmetic.
    void* slot = static_cast<char*>(v->data) + i * kMatrixItemBytes;
    MatrixItem item = matrix_item(m, i);
    if (item.tag == MT_TEXT) {
        // The text lies in the matrix block and ends with its zero.
        const char* text = item.text.data() ? item.text.data() : new_temp_text(0);
        push_cell(0, const_cast<char*>(text), v, slot, 0);
    } else if (item.tag == MT_MATRIX) {
        // The nested matrix is pushed as its own copy, so the cell does not point into v's block;
        // when copying fails the cell is pushed without the matrix flag.
        void* copy = matrix_copy(vm.app->heap, item.matrix);
        if (copy) add_temporary(vm.app, copy);
        push_cell(0, copy, v, slot, copy ? uint32_t{CF_MATRIX} : 0u);
    } else {
        push_cell(item.number, nullptr, v, slot, 0);
    }
}

// Offset 3 * kMatrixItemBytes gives index 3; an offset off an item boundary, outside the items, or
// any null argument gives -1.
long matrix_item_at(const Var* owner, const void* slot) {
    if (!owner || !owner->data || !slot) return -1;
    MatrixView m = matrix_view(owner->data);
    auto* s = static_cast<const uint8_t*>(slot);
    if (s < m.base || s >= m.base + m.count() * kMatrixItemBytes) return -1;
    size_t offset = static_cast<size_t>(s - m.base);
    return offset % kMatrixItemBytes == 0 ? static_cast<long>(offset / kMatrixItemBytes) : -1;
}

// A number is written in place: the double in the first eight bytes, then the tag byte. A text
// cannot fit a fixed slot, so the whole matrix is rebuilt with the text at index.
bool matrix_store_item(Var* v, Var* owner, void* slot, const void* data, double number) {
    long index = matrix_item_at(owner, slot);
    if (index < 0) return false;
    auto* item = static_cast<uint8_t*>(slot);
    if (!data) {
        std::memcpy(item, &number, sizeof number);
        item[8] = MT_NUMBER;
        return true;
    }
    MatrixView m = matrix_view(owner->data);
    MatrixBuilder b;
    for (size_t i = 0; i < m.count(); ++i) {
        if (static_cast<long>(i) == index) b.add_text(static_cast<const char*>(data));
        else b.add_item(matrix_item(m, i));
    }
    void* block = b.finish(heap_for_var(owner));
    // When the new block cannot be made, the old matrix stays unchanged and the write still
    // reports true.
    if (!block) return true;
    void* old = owner->data;
    owner->data = block;
    // v's data still points into the old block, which may be freed next, so it moves to the same
    // index in the new one.
    if (v != owner && v->data == slot) v->data = static_cast<char*>(block) + index * kMatrixItemBytes;
    // The old block is freed only if owner owned it; after the swap owner always owns the rebuilt
    // block.
    if (owner->flags & VF_OWNS_DATA) arena::free(old);
    owner->flags |= VF_OWNS_DATA;
    return true;
}

void matrix_add_value(MatrixBuilder& b, const Cell& c) {
    if (c.flags & CF_MATRIX) {
        b.add_matrix(matrix_view(c.data));
    } else if (c.data) {
        const char* text = cell_text(&c);
        b.add_text(text ? text : "");
    } else {
        b.add_number(c.number);
    }
}

// When finish yields no block, a plain cell holding 0 is pushed instead.
void push_matrix_result(const MatrixBuilder& matrix) {
    void* block = matrix.finish(vm.app->heap);
    if (block) add_temporary(vm.app, block);
    push_cell(0, block, nullptr, nullptr, block ? uint32_t{CF_MATRIX} : 0u);
}

}  // namespace zal
