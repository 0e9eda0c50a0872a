// The particle record: a light-weight moving image that borrows a sprite's
// image and drawing settings. Particles live in one list, newest first; a
// program holds one as the arena address of a small token block.
#pragma once
#include <cstdint>

namespace zal::world {

// Particle option bits (low word).
constexpr uint64_t kParticlePhysics = 0x1, kParticleOwnsSprite = 0x10, kParticleHitMessage = 0x100,
                   kParticleAskRemoval = 0x1000, kParticleLifeMessage = 0x10000, kParticleSpin = 0x100000;

// Game procedure messages about particles.
constexpr uint32_t kParticleHit = 1028, kParticleRemoving = 1029, kParticleLifeEnd = 1030;

struct Particle {
    uint32_t handle = 0;
    int32_t group = 0;
    double x = 0, y = 0;
    double start_x = 0, start_y = 0;
    double vx = 0, vy = 0;
    double start_vx = 0, start_vy = 0;
    double ax = 0, ay = 0;
    int32_t cycle = 0, cycles = 0;
    int32_t frame = 0;
    int32_t alpha = -1;
    int32_t loop = 0;
    int32_t start_alpha = -1;
    int32_t collide_group = 0;
    int32_t angle = 0;               // degrees
    uint64_t options = 0;
    uint32_t sprite = 0;
    bool removal = false;            // to be removed at the next opportunity
    bool removed = false;            // out of the list; freed once no walk runs
    uint32_t frame_time = 0;
    Particle* next = nullptr;
    Particle* previous = nullptr;
};

}  // namespace zal::world
