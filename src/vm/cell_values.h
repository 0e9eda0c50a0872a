// Reading cells as truth values.
#pragma once
#include "vm/machine.h"

namespace zal {

// False when the number is 0 and there is no data pointer; any text is true.
inline bool cell_true(const Cell* c) { return c->data || c->number != 0; }

}  // namespace zal
