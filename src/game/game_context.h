// The process-wide state of the game engine: the display, the render
// target, timing and the frame-loop settings. There is one game display.
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "game/draw_context.h"

namespace zal::game {

struct GameContext {
    // Display.
    uint32_t window = 0;              // the game window, 0 while no display exists
    bool active = false;
    Surface* back_buffer = nullptr;
    bool in_scene = false;
    int width = 0, height = 0;        // logical size after the orientation swap
    int orientation = 0;              // 1 to 3: turned by a quarter, a half, three quarters
    bool waiting_for_input = false;   // waitforinput runs: presses end the wait, not sprites
    DrawContext target;               // the render target
    std::set<uint32_t> lock_blocks;   // g_lock blocks not yet unlocked

    // Game procedure, called like a window procedure.
    double procedure = 0;
    int procedure_result = 0;
    uint16_t keys[16] = {};

    // Timing, in performance-counter ticks unless stated.
    int64_t ticks_per_ms = 1;
    int64_t step_period = 0;
    int64_t render_period = 0;
    int64_t overrun = 0;
    int64_t last_step = 0, last_render = 0;
    int64_t elapsed_ms = 0;           // of the last step
    double delta = 0;
    uint32_t run_limit = 0xFFFFFFFF;  // milliseconds
    int64_t timer_period = -1;        // game timer, ms; -1 = every step
    int64_t gravity_period = 5, motion_period = 5;   // ms; -1 = every step
    bool collision_messages = false;
    bool process_particles = true, render_particles = true;
    uint32_t last_timer = 0;
    bool in_loop = false;
    int suspension = 0;               // 0 running, 1 focus lost, 2 g_suspend

    // Drawing.
    int draw_mode = 1;
    bool clear_and_render = true;
    bool paint_callback = true;
    uint16_t clear_colour = 0;

    // Frame-rate statistics.
    bool show_fps = false;
    uint16_t fps_colour = 0xFFFF;
    uint32_t frame_rate = 0;
    uint32_t frame_counter = 0;
    uint32_t frame_ring[16] = {};
    uint32_t last_overlay = 0;
    std::string overlay_text;
    std::vector<uint32_t> fps_samples, step_samples;
};

GameContext& game();

// Writes a number into a shared predefined variable such as BUFFER%.
void set_shared_number(const char* name, double value);
double shared_number(const char* name);

}  // namespace zal::game
