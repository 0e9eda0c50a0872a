// The game display's life beside the programs: the frame loop a program
// gets after its entry procedure, teardown when the program owning the
// game window ends (or HALT), and suspension while the window is inactive.
#pragma once
#include <cstdint>

namespace zal::game {

// Releases the display and everything drawn through it (g_shut).
void shut_display();
// Watches the game window's messages and gives HALT its teardown.
void install_game_hooks();
// Runs the frame loop when a game display exists, the program owning its
// window is loaded and the loop is not running yet; for the loader after a
// program's entry procedure returned.
void run_game_loop_if_open();
// Activation of the game window: active false suspends (unless g_suspend
// did), true resumes (unless g_suspend did).
void game_window_activated(bool active);
// Pause and resume of the sound system for suspension.
void pause_game_sound();
void resume_game_sound();

}  // namespace zal::game
