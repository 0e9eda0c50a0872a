// The frame loop: processing steps and render passes on the step and
// render periods, with window messages pumped in between so that forms keep
// working. Waits go through the message queue, so scripted runs advance
// their virtual clock and every frame is reproducible.
#pragma once
#include <cstdint>

namespace zal::game {

// Runs until the limit (ms; 0xFFFFFFFF none) passes, the game window goes
// away or the input ends.
void run_frame_loop(uint32_t limit_ms);
void render_pass();
void processing_step();
// Calls the game procedure with (window, message, 0, 0); then the event
// list when it is not empty and the result is non-zero.
int call_game_procedure(uint32_t message);
// The overlay text and one sample for each average.
void update_fps_overlay();
// Draws the overlay now and advances the frame-rate ring.
void draw_fps_overlay();

}  // namespace zal::game
