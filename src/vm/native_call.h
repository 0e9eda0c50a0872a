// The routines of API nodes: calls of declared native functions.
#pragma once
#include "vm/machine.h"

namespace zal {

constexpr int kMaxNativeArguments = 16;

// The call routine for a declaration: one per argument count (0 to 16),
// with or without result, standard or C form. Null beyond 16 arguments.
Handler native_call_routine(int arg_count, bool results, bool standard);

}  // namespace zal
