// Calls from the engine into ZAL code: a sprite's procedure and the game
// procedure, each followed by the event list. Callers hold handles, never
// record pointers, across these calls.
#pragma once
#include <cstdint>

namespace zal::world {

constexpr uint32_t kCreated = 1, kDestroying = 2, kAiMessage = 275, kCollision = 1025, kStylusLost = 1026,
                   kTimer = 1027;

// Calls the sprite's procedure with (sprite, message, p1, p2); the result,
// or 1 when the sprite has no procedure (the chain goes on).
int call_sprite(uint32_t sprite, uint32_t message, int32_t p1, int32_t p2);
bool sprite_has_procedure(uint32_t sprite);
// The game procedure with (window, message, p1, p2) when there is one; 1 otherwise.
int call_game(uint32_t message, int32_t p1, int32_t p2);

}  // namespace zal::world
