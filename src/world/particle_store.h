// Particle records and their handles. A handle is the arena address of a
// token block looked up in the live set, so a made-up, freed or foreign
// handle finds nothing. Removal takes a particle out at once for every
// query, but unlinks and frees it only when no walk of the list runs, so a
// walk that called into ZAL code steps on from a removed record.
#pragma once
#include <cstdint>

#include "world/particle.h"

namespace zal::world {

// A zero-filled record at the head of the list.
Particle* particle_create();
// The live particle of a handle (not removed, its sprite alive), or null.
Particle* particle_from_handle(uint32_t handle);
Particle* particle_from_number(double handle);
// The newest particle, removed ones included while a walk runs.
Particle* particle_head();

// Removes at once; an owned sprite is destroyed with it.
void particle_remove(Particle* p);
// Removes every particle (g_init, g_shut).
void particle_remove_all();

// True when the particle's group is selected (group 0 selects all).
inline bool in_group(const Particle& p, int32_t group) { return group == 0 || p.group == group; }

// While a guard lives, removed records stay linked and allocated.
struct ParticleWalk {
    ParticleWalk();
    ~ParticleWalk();
    ParticleWalk(const ParticleWalk&) = delete;
    ParticleWalk& operator=(const ParticleWalk&) = delete;
};

}  // namespace zal::world
