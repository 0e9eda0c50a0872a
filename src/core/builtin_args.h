// How the built-ins of the data model take their arguments from the
// parameter stack.
#pragma once
#include <vector>

#include "core/scope.h"
#include "vm/machine.h"

namespace zal {

// Cells above the last save mark, first argument first; the mark is
// released and the cells popped (copied, so later pushes cannot change them).
std::vector<Cell> pop_marked_args();
// The top n cells, first argument first.
std::vector<Cell> pop_args(int n);
// The variable a cell names (its variable, else its text resolved or
// created as undeclared in the current local scope).
Var* arg_variable(const Cell& c);
// Same, following alias links to the variable the argument stands for.
Var* arg_target(const Cell& c);
// The value of a cell as data and number.
inline Value cell_value(const Cell& c) { return {c.data, c.number}; }
// Pushes a variable's value the way a variable push does (aliases
// followed, pointer presentation applied).
Cell* push_var_value(Var* v);

}  // namespace zal
