// Per-activation bookkeeping that must not outlive the activation: the
// iteration states that FOREACH nodes pushed while it ran.
#pragma once
#include <cstddef>
#include "vm/machine.h"

namespace zal {

struct ActivationMark {
    size_t foreach_base;
    size_t outer_base;
};

ActivationMark begin_activation();
// Drops the iteration states the activation left behind (RETURN, EXIT or
// an error inside FOREACH).
void end_activation(const ActivationMark& mark);

// A FOREACH node pushed / popped an iteration state.
void note_foreach_state_pushed(Node* node);
void note_foreach_state_popped(Node* node);

}  // namespace zal
