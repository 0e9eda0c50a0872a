// How the world's built-ins read their arguments.
#pragma once
#include "game/game_args.h"
#include "world/sprite_store.h"

namespace zal::world {

using game::arg_int;
using game::arg_text;
using game::arg_u32;

// Returns the live sprite whose handle is the cell's number, or null.
inline Sprite* arg_sprite(const Cell& c) { return sprite_from_number(cell_number(&c)); }
inline double arg_num(const Cell& c) { return cell_number(&c); }
// Writes only when the cell names a target variable; otherwise the number is dropped.
inline void store_number(const Cell& target, double n) {
    if (Var* v = arg_target(target)) set_value(v, nullptr, n, nullptr, 0);
}

}  // namespace zal::world
