// The inner loop of keyed blits: one row of source pixels copied over the
// destination, pixels of the colour key left out. The widest vector unit
// the processor has is chosen once.
#pragma once
#include <cstdint>

namespace zal::game {

// d and s do not overlap.
void copy_row_keyed(uint16_t* d, const uint16_t* s, int n, uint16_t key);

}  // namespace zal::game
