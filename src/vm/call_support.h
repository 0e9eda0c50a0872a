// Helpers shared by the call nodes and the call built-ins.
#pragma once
#include "vm/machine.h"

namespace zal {

// run_procedure for a call node: the current image, no given scope.
void call_procedure(Node* start);

// Pushes the by-reference cell of a value (addr, ADDR).
void push_reference_of(const Cell& value);
// A procedure reference (STARTPROC address) checked against the procedure
// tables of the loaded applications; null for anything else.
Node* checked_procedure(double reference, App** owner);

}  // namespace zal
