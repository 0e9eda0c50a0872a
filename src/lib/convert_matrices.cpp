// Matrices to text and back, and matrices into arrays: matrixtostring,
// stringtomatrix, matrixtoarray.
#include <string>
#include <vector>

#include "core/builtin_args.h"
#include "core/matrix_values.h"
#include "core/typed_slot.h"
#include "lib/array_slots.h"
#include "lib/cell_text.h"
#include "lib/convert_handlers.h"
#include "lib/matrix_text.h"

namespace zal {

namespace {

// The matrix an argument stands for: a matrix cell, or a MATRIX variable
// named as a whole (a reference to one of its items is that item, not the
// matrix). Null when the argument is no matrix.
const MatrixView* arg_matrix(const Cell& c, MatrixView* m) {
    if (c.flags & CF_MATRIX) {
        *m = matrix_view(c.data);
        return m;
    }
    if (c.slot) return nullptr;
    Var* v = resolve_alias(c.var);
    if (!v || !(v->flags & VF_MATRIX) || v->elem_count || !v->data) return nullptr;
    *m = matrix_view(v->data);
    return m;
}

// The items in visiting order, nested matrices depth-first in place of
// their item; texts are copied, since storing may free what the matrix
// view reads.
struct FlatItem {
    bool is_text;
    double number;
    std::string text;
};

void flatten(const MatrixView& m, int depth, std::vector<FlatItem>& out, size_t limit) {
    for (size_t i = 0; i < m.count() && out.size() < limit; ++i) {
        MatrixItem item = matrix_item(m, i);
        if (item.tag == MT_MATRIX) {
            if (depth + 1 < kMatrixMaxDepth) flatten(item.matrix, depth + 1, out, limit);
        } else if (item.tag == MT_TEXT) {
            out.push_back({true, 0, std::string(item.text)});
        } else {
            out.push_back({false, item.number, {}});
        }
    }
}

}  // namespace

void bi_matrixtostring(Node*) {
    ArgCells args(1);
    MatrixView m;
    if (!arg_matrix(args[0], &m)) return (void)push_text_result("");
    push_text_result(matrix_to_text(m));
}

void bi_stringtomatrix(Node*) {
    ArgCells args(1);
    MatrixBuilder b;
    MatrixView given;
    if (arg_matrix(args[0], &given)) {
        // Already a matrix: its copy, as its text form would give.
        for (size_t i = 0; i < given.count(); ++i) b.add_item(matrix_item(given, i));
    } else {
        CellText text(args[0]);
        if (!matrix_from_text(text.narrow(), &b)) b = MatrixBuilder();
    }
    push_matrix_result(b);
}

void bi_matrixtoarray(Node*) {
    ArgCells args(2);
    MatrixView m;
    const bool matrix = arg_matrix(args[0], &m) != nullptr;
    Var* array = arg_target(args[1]);
    if (!matrix || !array || !array->elem_count || !array->data) return (void)push_number(0);
    std::vector<FlatItem> items;
    flatten(m, 0, items, array->elem_count);
    for (size_t i = 0; i < items.size(); ++i) {
        const FlatItem& item = items[i];
        void* slot = array_slot(array, static_cast<uint32_t>(i));
        if (item.is_text)
            typed_store(array, slot, const_cast<char*>(item.text.c_str()), 0, static_cast<long>(item.text.size() + 1));
        else
            typed_store(array, slot, nullptr, item.number, 0);
    }
    push_number(static_cast<double>(items.size()));
}

}  // namespace zal
