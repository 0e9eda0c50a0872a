// Waiting for input and the loop's sub-step settings.
#include <algorithm>
#include <cstring>

#include "core/owned_blocks.h"
#include "core/var_copy.h"
#include "core/var_names.h"
#include "game/game_args.h"
#include "game/game_builtins.h"
#include "game/game_context.h"
#include "game/world_hooks.h"
#include "platform/arena.h"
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
    const bool saved_wait = g.waiting_for_input;
    g.waiting_for_input = true;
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
    g.waiting_for_input = saved_wait;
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

// A structure's data becomes a new buffer holding the 16 key codes, owned by
// the structure, its fields pointing into it. A structure declared larger
// than the 32 bytes of the table gets a buffer of its own size (zeros past
// the table), so no field points past the buffer.
void bi_getkeylist(Node*) {
    ArgCells a(1);
    Var* v = arg_target(a[0]);
    if (v == nullptr || !(v->flags & VF_STRUCTURE) || v->fields == nullptr) return;
    const size_t size = std::max<size_t>(sizeof game().keys, v->elem_type > 0 ? static_cast<size_t>(v->elem_type) : 0);
    void* buffer = arena::alloc(heap_for_var(v), size);
    if (buffer == nullptr) return;
    std::memset(buffer, 0, size);
    std::memcpy(buffer, game().keys, sizeof game().keys);
    // Blocks the old buffer pointed to go with it.
    owned_free_all(v->owned);
    if ((v->flags & VF_OWNS_DATA) && v->data != nullptr) arena::free(v->data);
    v->data = buffer;
    v->flags |= VF_OWNS_DATA;
    repoint_field_records(v->fields, static_cast<char*>(buffer));
}

// Every sprite's frozen flag.
void bi_pause(Node*) {
    ArgCells a(1);
    if (world_hooks().pause) world_hooks().pause(cell_number(&a[0]) != 0);
}

}  // namespace zal::game
