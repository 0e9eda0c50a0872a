// Chains of owned-block records carried by cells and variables.
#pragma once
#include "core/variable.h"

namespace zal {

// Frees every block of the chain and the chain records themselves.
void free_owned_chain(OwnedBlock* chain);
// Copies every block of the chain (same slots and types) from heap blocks;
// returns the new chain, newest first as in the original.
OwnedBlock* copy_owned_chain(const OwnedBlock* chain);

}  // namespace zal
