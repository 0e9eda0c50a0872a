// Building and editing an application's chain of instruction nodes.
#pragma once
#include "platform/arena.h"
#include "vm/machine.h"

namespace zal {

// Namespace number given to new nodes (the compiler's current namespace).
extern uint32_t g_node_namespace;

// Appends a zeroed node at the tail of the application's chain; the text
// is copied into the node heap and hashed; a given target is marked as a
// jump target.
Node* create_node(App* app, Handler handler, const char* text, double number, Node* target,
                  uint32_t kind, uint32_t source_file, uint32_t line, uint32_t column);
// Unlinks the node; with retarget, nodes that jumped to it jump to its
// predecessor instead. Frees the node's text, loop states and the block
// addressed by the number field of fused two-name kinds. Returns the
// predecessor.
Node* delete_node(App* app, Node* node, bool retarget);

// Name text held at the address in the number field (fused two-operand
// kinds), or null.
inline const char* node_first_text(const Node* n) {
    return static_cast<const char*>(arena::pointer_from(n->number));
}

}  // namespace zal
