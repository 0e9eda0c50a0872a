// Start-up registration of every built-in with the routine a subsystem
// binds to its name.
#pragma once
#include <cstdio>

#include "registry/registry.h"

namespace zal {

// Fills the registry with every built-in, in the fixed order.
void register_builtins();
// Handler bound to a registry name (any case), or nullptr when no
// subsystem implements it yet.
Handler bound_handler(const char* name);
// One line per entry: "index name ok|missing" (zal --list-builtins).
void list_builtins(FILE* out);

}  // namespace zal
