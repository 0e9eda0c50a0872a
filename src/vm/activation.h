// Per-activation bookkeeping that must not outlive the activation: the
// iteration states that FOREACH nodes pushed while it ran.
#pragma once
#include <cstddef>
#include <vector>
#include "vm/machine.h"

namespace zal {

struct ActivationMark {
    size_t foreach_base;
    size_t outer_base;
};

extern std::vector<Node*> g_live_foreach;
extern size_t g_activation_base;
void drop_foreach_states(size_t down_to);

inline ActivationMark begin_activation() {
    ActivationMark mark{g_live_foreach.size(), g_activation_base};
    g_activation_base = mark.foreach_base;
    return mark;
}

// Drops the iteration states the activation left behind (RETURN, EXIT or
// an error inside FOREACH).
inline void end_activation(const ActivationMark& mark) {
    if (__builtin_expect(g_live_foreach.size() > mark.foreach_base, 0)) drop_foreach_states(mark.foreach_base);
    g_activation_base = mark.outer_base;
}

// A FOREACH node pushed / popped an iteration state.
void note_foreach_state_pushed(Node* node);
void note_foreach_state_popped(Node* node);

}  // namespace zal
