// The optimizer: constant folding, fused node kinds and prefix actions on
// a freshly built node chain. Every rule keeps the program's meaning: no
// node that execution can reach by a jump is absorbed into a neighbour.
#pragma once
#include <functional>
#include "vm/machine.h"

namespace zal {

// Works in place on app's chain, from its first node.
void optimize_nodes(App* app, const char* file_name, bool embedded,
                    const std::function<void(const char*, long, long)>& progress);

}  // namespace zal
