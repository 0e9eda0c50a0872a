/*
 * Holds the single engine state, created on first use, and reads or writes plain numeric shared
 * variables found by name.
 */
#include "game/game_context.h"

#include "core/scope.h"

namespace zal::game {

GameContext& game() {
    static GameContext context;
    return context;
}

void set_shared_number(const char* name, double value) {
    if (Var* v = find_variable(name)) set_value(v, nullptr, value, nullptr, 0);
}

double shared_number(const char* name) {
    Var* v = find_variable(name);
    return v != nullptr && v->data == nullptr ? v->number : 0;
}

}  // namespace zal::game
