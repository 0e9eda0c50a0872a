// The game world (sprites, motion, collisions) plugs its work into the
// display's frame loop and lifecycle through these hooks; each is null
// until the world installs it.
#pragma once
#include <cstdint>

namespace zal::game {

struct WorldHooks {
    void (*prepare_render)() = nullptr;          // rebuild flags, before the scene begins
    void (*draw)() = nullptr;                    // the engine's objects, after the clear
    void (*process)(uint32_t clock) = nullptr;   // the sprite walk of a processing step
    void (*reset)() = nullptr;                   // g_init
    void (*shut)() = nullptr;                    // g_shut
    void (*pause)(bool frozen) = nullptr;
    void (*stylus)(uint32_t message, uint32_t point) = nullptr;   // stylus messages of the game window
    void (*process_particles)(uint32_t clock) = nullptr;   // after the sprite walk, when switched on
    void (*draw_particles)() = nullptr;                    // after the sprites, when switched on
    void (*clear_particles)() = nullptr;                   // g_init, g_shut
};

WorldHooks& world_hooks();

}  // namespace zal::game
