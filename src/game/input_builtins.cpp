// Waiting for input and the loop's sub-step settings.
#include "game/game_args.h"
#include "game/game_builtins.h"
#include "game/game_context.h"
#include "game/world_hooks.h"
#include "platform/clock.h"
#include "platform/window_system.h"
#include "ui/message_queue.h"

namespace zal::game {

namespace {

// A key press, or a stylus press or double tap (moves and button-ups do not count).
bool is_input(uint32_t message) {
    if (message == 0x100) return true;
    return message >= 0x201 && message <= 0x209 && message != 0x202 && message != 0x205 && message != 0x208;
}

}  // namespace

void bi_waitforinput(Node*) {
    ArgCells a(1);
    GameContext& g = game();
    const int64_t limit = to_int64(cell_number(&a[0]));
    const int saved_mode = g.draw_mode;
    g.draw_mode = 2;
    const uint32_t start = tick_ms();
    int result = 0;
    for (;;) {
        int wait = -1;
        if (limit >= 0) {
            int64_t left = limit - static_cast<int64_t>(static_cast<uint32_t>(tick_ms() - start));
            if (left <= 0) break;
            wait = static_cast<int>(std::min<int64_t>(left, 1000));
        }
        QueuedMessage m;
        if (!take_message(m, wait)) {
            if (ws::input_has_ended()) break;
            continue;
        }
        dispatch_message(m);
        if (is_input(m.message)) {
            result = 1;
            break;
        }
    }
    g.draw_mode = saved_mode;
    process_waiting_messages();
    push_number(result);
}

void bi_setaispeed(Node*) {
    ArgCells a(3);
    GameContext& g = game();
    g.timer_period = to_int64(cell_number(&a[0]));
    g.gravity_period = to_int64(cell_number(&a[1]));
    g.motion_period = to_int64(cell_number(&a[2]));
    g.last_timer = tick_ms();
}

void bi_gamecollide(Node*) {
    ArgCells a(1);
    game().collision_messages = cell_number(&a[0]) != 0;
}

void bi_gameparticles(Node*) {
    ArgCells a(2);
    game().process_particles = cell_number(&a[0]) != 0;
    game().render_particles = cell_number(&a[1]) != 0;
}

// Every sprite's frozen flag.
void bi_pause(Node*) {
    ArgCells a(1);
    if (world_hooks().pause) world_hooks().pause(cell_number(&a[0]) != 0);
}

}  // namespace zal::game
