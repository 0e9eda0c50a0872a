// The inner loop of keyed blits: one row of source pixels copied over the
// destination, pixels of the colour key left out. The widest vector unit
// the processor has is chosen once.
#pragma once
#include <cstdint>

namespace zal::game {

// d and s do not overlap.
void copy_row_keyed(uint16_t* d, const uint16_t* s, int n, uint16_t key);
// The same for rows rows of n pixels, each pitch (in bytes) apart.
void copy_rows_keyed(uint16_t* d, int d_pitch, const uint16_t* s, int s_pitch, int n, int rows, uint16_t key);

}  // namespace zal::game
