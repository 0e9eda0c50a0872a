// Random numbers: a linear congruential generator with 15-bit output, and
// the built-ins rand, random, srand and randomset on it.
#include "lib/math_random.h"

#include "core/scope.h"
#include "core/variable.h"
#include "lib/lib_handlers.h"
#include "lib/math_args.h"

namespace zal {

namespace {

// Like the start state of an unseeded generator: as if seeded with 1.
uint32_t g_random_state = 1;

// A whole number from 0 to range - 1 spread over the generator's values.
int32_t scaled_next(double range) {
    return to_int32(random_next() * (1.0 / kRandomRange) * range);
}

}  // namespace

int random_next() {
    g_random_state = g_random_state * 1103515245u + 12345u;
    return static_cast<int>((g_random_state >> 16) & 0x7FFFu);
}

void random_seed(uint32_t seed) { g_random_state = seed; }

void bi_rand(Node*) { push_number(random_next()); }

void bi_random(Node*) {
    ArgCells args(1);
    push_number(scaled_next(arg_number(args[0])));
}

void bi_srand(Node*) {
    ArgCells args(1);
    random_seed(arg_word(args[0]));
}

// Sets the variable to the second argument or the third, each with even
// chance; the value is stored as the variable's number.
void bi_randomset(Node*) {
    ArgCells args(3);
    double chosen = scaled_next(2) == 1 ? arg_number(args[1]) : arg_number(args[2]);
    Var* target = arg_target(args[0]);
    if (!target) return;
    void* slot = args[0].var ? args[0].slot : nullptr;
    set_value(target, nullptr, chosen, slot, 0);
    if (!slot && !target->elem_type) target->flags &= ~VF_WIDE;
}

}  // namespace zal
