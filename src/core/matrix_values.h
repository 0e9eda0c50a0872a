// Matrices as values of variables and cells: reading and writing items
// through element references, the matrix a cell stands for, and new
// matrix results.
#pragma once
#include "core/matrix_buffer.h"
#include "vm/machine.h"

namespace zal {

// The matrix of a matrix cell, or of the MATRIX variable it came from.
MatrixView cell_matrix(const Cell& c);
// Pushes item i of v's matrix as an element reference (variable v, slot =
// the item): a number, its text, or a copy of the nested matrix.
void push_matrix_item(Var* v, const MatrixView& m, size_t i);
// The item of owner's matrix at slot, when slot is one; -1 otherwise.
long matrix_item_at(const Var* owner, const void* slot);
// A write through an element reference of owner's matrix: a number
// replaces the item's value (the item becomes a number), a text replaces
// the item by a text item (the matrix is laid out again; v's data follows
// when it pointed at the item). False when slot is no item of owner.
bool matrix_store_item(Var* v, Var* owner, void* slot, const void* data, double number);
// Adds a cell's value as the next item: a matrix cell a copy of its
// matrix, a text (wide text converted) a copy of it, else the number.
void matrix_add_value(MatrixBuilder& b, const Cell& c);
// Pushes a new matrix block as a temporary of the current call level.
void push_matrix_result(const MatrixBuilder& matrix);

}  // namespace zal
