// Operators applied item by item to matrices.
#pragma once
#include "vm/machine.h"

namespace zal {

// Operator codes of the language ('+' 43, '-' 45, ... 'asr' 82). When a
// cell is a matrix: pushes the result matrix (a temporary) and returns
// true; false for codes it does not know.
bool matrix_operator(int op_code, Cell* left, Cell* right);

}  // namespace zal
