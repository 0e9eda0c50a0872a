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

// A target addressed as an element (an array slot or a list element by
// index) receives its store there, not in the variable: for a list
// element, the list's pending element is pointed back at the cell's
// element, since a value computed after the target may have indexed the
// same list. False when that element is no longer in the list.
bool aim_at_element(Var* v, const Cell& target);
// A store to a list itself goes to its current element, whatever an
// earlier read by index left pending.
inline void forget_pending_element(Var* v) {
    if (v && (v->flags & VF_LIST)) v->pending = nullptr;
}
// The assigned element's value, when the one-shot assignment-value switch
// is up (it is lowered): re-read from the slot, or the stored value of a
// list element.
void push_assigned_element(Var* v, const Cell& target, const Cell& stored);

}  // namespace zal
