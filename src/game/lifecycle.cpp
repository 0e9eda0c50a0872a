/*
 * Connects the game window to the form's message stream and to HALT, and tracks suspension. Once
 * install_game_hooks has run, watch_game_window sees each form message. It returns true for
 * presses that end a waitforinput, shuts the display on destroy, hands activation to
 * game_window_activated and passes other stylus messages to the world's stylus hook. Suspension 1
 * follows focus, while 2 is left as it is by activation changes.
 */
#include "game/lifecycle.h"

#include "game/frame_loop.h"
#include "game/game_context.h"
#include "game/world_hooks.h"
#include "platform/window_system.h"
#include "sound/sound_suspend.h"
#include "ui/window_procedures.h"
#include "ui/window_record.h"
#include "vm/app_record.h"
#include "vm/vm_hooks.h"

namespace zal::game {

namespace {

bool is_stylus_message(uint32_t message) { return message >= 0x200 && message <= 0x209; }

// A key press or a stylus press during waitforinput only ends the wait: it
// reaches neither the sprites nor the form. Moves and releases go on as usual.
bool ends_input_wait(uint32_t message) {
    if (!game().waiting_for_input) return false;
    if (message == ws::WM_KEYDOWN) return true;
    // The codes excluded here are the move and the releases that the comment above lets through.
    return is_stylus_message(message) && message != 0x200 && message != 0x202 && message != 0x205 && message != 0x208;
}

bool watch_game_window(ws::Handle window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    GameContext& g = game();
    // Messages for other windows, and every message while no game window exists (window 0), are
    // left to the form.
    if (window == 0 || window != g.window) return false;
    if (ends_input_wait(message)) return true;
    if (message == ws::WM_DESTROY) shut_display();
    else if (message == ws::WM_ACTIVATE) game_window_activated((wparam & 0xFFFF) != 0);
    else if (is_stylus_message(message) && world_hooks().stylus)
        world_hooks().stylus(message, static_cast<uint32_t>(lparam));
    return false;
}

}  // namespace

void pause_game_sound() { sound::sound_suspend(true); }
void resume_game_sound() { sound::sound_suspend(false); }

void game_window_activated(bool active) {
    GameContext& g = game();
    if (!active) {
        pause_game_sound();
        // A g_suspend suspension (2) outlasts focus changes: losing focus never lowers it to 1.
        if (g.suspension != 2) g.suspension = 1;
        return;
    }
    if (g.window != 0) {
        ws::set_foreground_window(g.window);
        ws::move_window(g.window, 0, 0, g.width, g.height, false);
    }
    // Regaining focus neither resumes sound nor clears a suspension of 2.
    if (g.suspension != 2) {
        resume_game_sound();
        g.suspension = 0;
    }
}

void install_game_hooks() {
    g_form_message_observer = watch_game_window;
    g_vm_hooks.game_shutdown = shut_display;
}

void run_game_loop_if_open() {
    GameContext& g = game();
    if (g.window == 0 || g.in_loop || !ws::is_window(g.window)) return;
    WindowRecord* record = find_record(g.window);
    if (record == nullptr || !app_is_loaded(record->app)) return;
    run_frame_loop(0xFFFFFFFF);
}

}  // namespace zal::game
