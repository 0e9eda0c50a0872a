// The stand-in routine of built-ins that are not implemented yet: it
// consumes the call's arguments and reports a runtime error naming them.
#pragma once
#include "registry/registry.h"

namespace zal {

void builtin_not_available(Node* node);
bool builtin_is_available(int index);

}  // namespace zal
