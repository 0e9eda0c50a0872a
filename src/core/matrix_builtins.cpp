// Built-ins of matrices: literals, counts, item kinds, appending, cutting
// and slicing.
#include <algorithm>
#include <cmath>

#include "core/builtin_args.h"
#include "core/matrix_operators.h"
#include "core/matrix_values.h"
#include "registry/builtin_bind.h"
#include "vm/vm_hooks.h"

namespace zal {

namespace {

// Item numbers start .. start + count - 1, cut to the matrix.
void item_range(const Cell& start_cell, const Cell& count_cell, size_t items, size_t* first, size_t* end) {
    // Start and count are truncated. A negative or NaN start becomes 0, and a count of zero or
    // less gives an empty range. With 5 items, start 3 and count 10 give items 3 to 4.
    double start = std::trunc(cell_number(&start_cell));
    double count = std::trunc(cell_number(&count_cell));
    if (!(start >= 0)) start = 0;
    double last = start + (count > 0 ? count : 0);
    *first = start >= static_cast<double>(items) ? items : static_cast<size_t>(start);
    *end = last >= static_cast<double>(items) ? items : static_cast<size_t>(last);
    if (*end < *first) *end = *first;
}

void bi_makematrix(Node*) {
    MatrixBuilder b;
    for (const Cell& c : pop_marked_args()) matrix_add_value(b, c);
    push_matrix_result(b);
}

void bi_mcount(Node*) {
    ArgCells a(2);
    MatrixView m = cell_matrix(a[0]);
    // A nonzero second argument asks for the deep count, in which nested matrices add their own
    // items.
    push_number(static_cast<double>(cell_number(&a[1]) != 0 ? m.deep_count() : m.count()));
}

void bi_mtype(Node*) {
    ArgCells a(1);
    Var* v = resolve_alias(a[0].var);
    // When the argument addresses one item of a matrix variable, that item's tag is returned.
    long index = a[0].slot && v ? matrix_item_at(v, a[0].slot) : -1;
    if (index >= 0) {
        push_number(matrix_item(matrix_view(v->data), static_cast<size_t>(index)).tag);
        return;
    }
    MatrixView m = cell_matrix(a[0]);
    // Otherwise the first item's tag is returned: MT_END for an empty matrix and 0 for a value
    // that is not a matrix.
    push_number(m.count() ? matrix_item(m, 0).tag : (m.base ? MT_END : 0));
}

void bi_madd(Node*) {
    ArgCells a(2);
    MatrixView m = cell_matrix(a[0]);
    MatrixBuilder b;
    // The result is a new matrix with the value appended; the argument's block is not changed.
    for (size_t i = 0; i < m.count(); ++i) b.add_item(matrix_item(m, i));
    matrix_add_value(b, a[1]);
    push_matrix_result(b);
}

void bi_mdel(Node*) {
    ArgCells a(3);
    MatrixView m = cell_matrix(a[0]);
    size_t first = 0, end = 0;
    item_range(a[1], a[2], m.count(), &first, &end);
    MatrixBuilder b;
    for (size_t i = 0; i < m.count(); ++i)
        if (i < first || i >= end) b.add_item(matrix_item(m, i));
    push_matrix_result(b);
}

void bi_mmid(Node*) {
    ArgCells a(3);
    MatrixView m = cell_matrix(a[0]);
    size_t first = 0, end = 0;
    item_range(a[1], a[2], m.count(), &first, &end);
    MatrixBuilder b;
    for (size_t i = first; i < end; ++i) b.add_item(matrix_item(m, i));
    push_matrix_result(b);
}

}  // namespace

const BuiltinBinding* matrix_builtin_bindings() {
    // Taking the bindings also installs the matrix operator hook.
    g_vm_hooks.matrix_operator = matrix_operator;
    static const BuiltinBinding list[] = {
        {"__MAKEMATRIX", bi_makematrix},
        {"mcount", bi_mcount},
        {"mtype", bi_mtype},
        {"madd", bi_madd},
        {"mdel", bi_mdel},
        {"mmid", bi_mmid},
        {nullptr, nullptr},
    };
    return list;
}

}  // namespace zal
