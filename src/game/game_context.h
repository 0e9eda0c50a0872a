// The process-wide state of the game engine: the display, the render
// target, timing and the frame-loop settings. There is one game display.
#pragma once
#include <cstdint>
#include <set>

#include "game/draw_context.h"

namespace zal::game {

struct GameContext {
    // Display.
    uint32_t window = 0;              // the game window, 0 while no display exists
    bool active = false;
    Surface* back_buffer = nullptr;
    bool in_scene = false;
    int width = 0, height = 0;        // logical size after the orientation swap
    DrawContext target;               // the render target
    std::set<uint32_t> lock_blocks;   // g_lock blocks not yet unlocked
};

GameContext& game();

// Writes a number into a shared predefined variable such as BUFFER%.
void set_shared_number(const char* name, double value);
double shared_number(const char* name);

}  // namespace zal::game
