// The marker built-ins the compiler places around statements in debug and
// profile runs.
#pragma once

namespace zal {

struct Node;

// A node whose routine is the line hook (the __DEBUG marker).
bool is_debug_marker(const Node* node);

}  // namespace zal
