/*
 * Runs the ZAL procedure of a sprite or of the game window and counts each call in the world
 * state. When the event list is not empty and the procedure returned nonzero, dispatch_events
 * supplies the final result instead. A missing sprite, procedure or procedure reference gives 1,
 * so the chain goes on. call_game also stores its result in the game context.
 */
#include "world/callbacks.h"

#include "game/game_context.h"
#include "ui/event_list.h"
#include "ui/window_record.h"
#include "world/sprite_store.h"
#include "world/world_state.h"

namespace zal::world {

bool sprite_has_procedure(uint32_t sprite) {
    Sprite* s = sprite_from_handle(sprite);
    return s != nullptr && s->procedure != 0;
}

int call_sprite(uint32_t sprite, uint32_t message, int32_t p1, int32_t p2) {
    Sprite* s = sprite_from_handle(sprite);
    if (s == nullptr || s->procedure == 0) return 1;
    ProcedureRef proc = procedure_ref(s->procedure);
    if (!proc) return 1;
    // From here on only the handle is used, because the procedure may delete the sprite and leave
    // this pointer dangling.
    s = nullptr;   // the call may destroy the sprite
    ++world().calls_into_zal;
    auto u1 = static_cast<uint32_t>(p1), u2 = static_cast<uint32_t>(p2);
    int result = call_window_procedure(proc, sprite, message, u1, u2);
    if (!event_list_empty() && result != 0) result = dispatch_events(sprite, message, u1, u2);
    return result;
}

int call_game(uint32_t message, int32_t p1, int32_t p2) {
    game::GameContext& g = game::game();
    ProcedureRef proc = procedure_ref(g.procedure);
    if (!proc) return 1;
    ++world().calls_into_zal;
    auto u1 = static_cast<uint32_t>(p1), u2 = static_cast<uint32_t>(p2);
    int result = call_window_procedure(proc, g.window, message, u1, u2);
    if (!event_list_empty() && result != 0) result = dispatch_events(g.window, message, u1, u2);
    g.procedure_result = result;
    return result;
}

}  // namespace zal::world
