// The process-wide random generator: 15-bit values (0 .. 32767), reseeded
// by srand; a given seed always gives the same sequence.
#pragma once
#include <cstdint>

namespace zal {

constexpr int kRandomRange = 32768;

int random_next();
void random_seed(uint32_t seed);

}  // namespace zal
