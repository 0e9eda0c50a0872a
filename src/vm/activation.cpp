// Iteration states owned by procedure activations.
#include <vector>
#include "vm/activation.h"
#include "vm/vm_hooks.h"

namespace zal {

static std::vector<Node*> g_live_foreach;
static size_t g_activation_base = 0;

ActivationMark begin_activation() {
    ActivationMark mark{g_live_foreach.size(), g_activation_base};
    g_activation_base = g_live_foreach.size();
    return mark;
}

void end_activation(const ActivationMark& mark) {
    while (g_live_foreach.size() > mark.foreach_base) {
        Node* n = g_live_foreach.back();
        g_live_foreach.pop_back();
        if (n->loop_states) g_vm_hooks.foreach_drop_state(n);
    }
    g_activation_base = mark.outer_base;
}

void note_foreach_state_pushed(Node* node) { g_live_foreach.push_back(node); }

void note_foreach_state_popped(Node* node) {
    for (size_t i = g_live_foreach.size(); i > g_activation_base; --i)
        if (g_live_foreach[i - 1] == node) {
            g_live_foreach.erase(g_live_foreach.begin() + static_cast<long>(i - 1));
            return;
        }
}

}  // namespace zal
