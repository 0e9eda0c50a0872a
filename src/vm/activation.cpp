// Iteration states owned by procedure activations.
#include <vector>
#include "vm/activation.h"
#include "vm/vm_hooks.h"

namespace zal {

// Nodes whose foreach state is live, in push order. g_activation_base marks where the current
// activation's entries begin.
std::vector<Node*> g_live_foreach;
size_t g_activation_base = 0;

// Drops entries above down_to, newest first. A node's state is released through the hook only if
// the node still has one.
void drop_foreach_states(size_t down_to) {
    while (g_live_foreach.size() > down_to) {
        Node* n = g_live_foreach.back();
        g_live_foreach.pop_back();
        if (n->loop_states) g_vm_hooks.foreach_drop_state(n);
    }
}

void note_foreach_state_pushed(Node* node) { g_live_foreach.push_back(node); }

void note_foreach_state_popped(Node* node) {
    // Searches from the newest entry down to g_activation_base and removes only the latest match.
    for (size_t i = g_live_foreach.size(); i > g_activation_base; --i)
        if (g_live_foreach[i - 1] == node) {
            g_live_foreach.erase(g_live_foreach.begin() + static_cast<long>(i - 1));
            return;
        }
}

}  // namespace zal
