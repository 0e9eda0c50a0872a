// Assignment of a value cell to a target cell, shared by =, the fused
// assignment forms, M= and pull.
#pragma once
#include "vm/machine.h"

namespace zal {

// Assigns V to T. Writes go through a by-reference binding (alias) of the
// target in every form, plain and fused; only assigning a reference
// (both cells by-reference) rebinds the target.
void assign_cell(const Cell& target, const Cell& value);

// Byte count to copy for a value's data.
long value_size(const void* data, bool wide);

// Pushes a variable's value when the one-shot assignment-value switch is
// up, and lowers it.
void push_assigned_value(Var* v);

}  // namespace zal
