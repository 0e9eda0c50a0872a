// Particle built-ins: creation, removal, the group queries and passes, and
// the field getters and setters. Particle handles are looked up in the live
// set: a made-up or removed handle gives 0 and changes nothing.
#include <cstdlib>
#include <type_traits>
#include <vector>

#include "core/list_element.h"
#include "core/list_ops.h"
#include "game/game_context.h"
#include "game/world_hooks.h"
#include "platform/clock.h"
#include "platform/numtext.h"
#include "registry/builtin_bind.h"
#include "world/explode.h"
#include "world/particle_pass.h"
#include "world/particle_store.h"
#include "world/world_args.h"

namespace zal::world {

namespace {

// Gives null for a number that is not a live particle handle.
Particle* arg_particle(const Cell& c) { return particle_from_number(cell_number(&c)); }

// Truncates, so 0.5 of 255 gives 127.
int32_t fraction_of(double share, int32_t value) { return static_cast<int32_t>(share * value); }

void bi_newparticle(Node*) {
    // Arguments are group, sprite, x, y, ax, ay, vx, vy, cycles, loop, alpha, random start and
    // options. Positions, velocities and alpha are also kept as start values.
    ArgCells a(13);
    const Sprite* s = arg_sprite(a[1]);
    Particle* p = s != nullptr ? particle_create() : nullptr;
    // Without a live sprite, or if creation fails, the result is 0 and nothing is created.
    if (p == nullptr) {
        push_number(0);
        return;
    }
    p->frame_time = tick_ms();
    p->sprite = s->handle;
    p->group = arg_int(a[0]);
    p->x = p->start_x = arg_int(a[2]);
    p->y = p->start_y = arg_int(a[3]);
    p->ax = arg_num(a[4]);
    p->ay = arg_num(a[5]);
    p->vx = p->start_vx = arg_num(a[6]);
    p->vy = p->start_vy = arg_num(a[7]);
    p->cycles = arg_int(a[8]);
    // A non-zero random-start flag picks a starting cycle scaled from rand().
    if (arg_num(a[11]) != 0 && p->cycles > 0)
        p->cycle = static_cast<int32_t>(std::rand() / 32768.0 * p->cycles);
    p->loop = arg_int(a[9]);
    p->start_alpha = arg_int(a[10]);
    // Alpha fades with the cycles left: 10 cycles, cycle 4 and start alpha 200 give 6/10 × 200 =
    // 120. A start alpha of -1, or no cycles, keeps the start alpha.
    p->alpha = p->start_alpha == -1 || p->cycles <= 0
                   ? p->start_alpha
                   : fraction_of(static_cast<double>(p->cycles - p->cycle) / p->cycles, p->start_alpha);
    p->options = static_cast<uint64_t>(to_int64(arg_num(a[12])));
    push_number(p->handle);
}

void bi_setparticle(Node*) {
    ArgCells a(6);
    Particle* p = arg_particle(a[0]);
    if (p == nullptr) return;
    // A value of -1 leaves a field unchanged. Each given value is taken as a whole number, so
    // accelerations lose their fractions.
    auto given = [&](size_t i) { return arg_num(a[i]) != -1; };
    if (given(1)) p->start_x = arg_int(a[1]);
    if (given(2)) p->start_y = arg_int(a[2]);
    if (given(3)) p->ax = arg_int(a[3]);
    if (given(4)) p->ay = arg_int(a[4]);
    if (given(5)) p->cycles = arg_int(a[5]);
}

void bi_setparticlecollide(Node*) {
    ArgCells a(2);
    if (Particle* p = arg_particle(a[0])) p->collide_group = arg_int(a[1]);
}

void bi_delparticle(Node*) {
    ArgCells a(1);
    // Only marks the particle for removal; it leaves the list later.
    if (Particle* p = arg_particle(a[0])) p->removal = true;
}

void bi_clearparticles(Node*) {
    ArgCells a(1);
    clear_particles(arg_int(a[0]));
}

void bi_countparticles(Node*) {
    ArgCells a(1);
    push_number(count_particles(arg_int(a[0])));
}

void bi_particles(Node*) {
    ArgCells a(2);
    const int32_t group = arg_int(a[0]);
    // Pending work is drained first. Then only particles that are still listed, in the group and
    // tied to a live sprite are collected, in list order, newest first.
    drain_pending();
    std::vector<uint32_t> handles;
    for (Particle* p = particle_head(); p != nullptr; p = p->next)
        if (!p->removed && sprite_from_handle(p->sprite) != nullptr && in_group(*p, group))
            handles.push_back(p->handle);
    // A target list, if given, is refilled with the handles and its first element is made current.
    // The count is returned either way.
    if (Var* list = arg_target(a[1])) {
        list_reset(list);
        for (uint32_t h : handles) list_append_value(list, nullptr, h, 0, nullptr);
        if (!handles.empty()) list_make_current(list, list_at(list, 0));
    }
    push_number(static_cast<double>(handles.size()));
}

void bi_processparticles(Node*) {
    ArgCells a(1);
    process_particles(arg_int(a[0]), tick_ms());
}

void bi_renderparticles(Node*) {
    ArgCells a(1);
    render_particles(arg_int(a[0]));
}

// Getter for a numeric field through a member pointer; an unknown particle gives 0.
template <auto Field>
void get_field(Node*) {
    ArgCells a(1);
    Particle* p = arg_particle(a[0]);
    push_number(p != nullptr ? static_cast<double>(p->*Field) : 0);
}

template <auto Field>
void set_field(Node*) {
    ArgCells a(2);
    Particle* p = arg_particle(a[0]);
    if (p == nullptr) return;
    using T = std::remove_reference_t<decltype(p->*Field)>;
    const double v = cell_number(&a[1]);
    // Converts the value by the field's type: doubles directly, options through to_int64, uint32
    // fields through to_uint32, and everything else through to_int32.
    if constexpr (std::is_same_v<T, double>) p->*Field = v;
    else if constexpr (std::is_same_v<T, uint64_t>) p->*Field = static_cast<uint64_t>(to_int64(v));
    else if constexpr (std::is_same_v<T, uint32_t>) p->*Field = to_uint32(v);
    else p->*Field = to_int32(v);
}

// The sprite of a particle must be a live sprite.
void bi_setparticlesprite(Node*) {
    ArgCells a(2);
    Particle* p = arg_particle(a[0]);
    const Sprite* s = arg_sprite(a[1]);
    // Nothing changes unless both the particle and the sprite are live.
    if (p != nullptr && s != nullptr) p->sprite = s->handle;
}

void process_hook(uint32_t clock) {
    // Processes group 0 on each processing step while the game's process_particles setting is on.
    if (game::game().process_particles) process_particles(0, clock);
}

void draw_hook() {
    // Draws group 0 while the game's render_particles setting is on.
    if (game::game().render_particles) render_particles(0);
}

}  // namespace

}  // namespace zal::world

namespace zal {

const BuiltinBinding* particle_builtin_bindings() {
    using namespace world;
    // Each call installs the three world hooks before returning the table.
    game::WorldHooks& h = game::world_hooks();
    h.process_particles = process_hook;
    h.draw_particles = draw_hook;
    h.clear_particles = particle_remove_all;
    // The table ends with a null entry. Each bound field has a getter and a generic setter, except
    // the sprite, whose setter checks that the sprite is live.
    static const BuiltinBinding list[] = {
        {"newparticle", bi_newparticle},
        {"setparticle", bi_setparticle},
        {"setparticlecollide", bi_setparticlecollide},
        {"delparticle", bi_delparticle},
        {"clearparticles", bi_clearparticles},
        {"countparticles", bi_countparticles},
        {"particles", bi_particles},
        {"processparticles", bi_processparticles},
        {"renderparticles", bi_renderparticles},
        {"explode", bi_explode},
        {"particlex", get_field<&Particle::x>},
        {"setparticlex", set_field<&Particle::x>},
        {"particley", get_field<&Particle::y>},
        {"setparticley", set_field<&Particle::y>},
        {"particlevelx", get_field<&Particle::vx>},
        {"setparticlevelx", set_field<&Particle::vx>},
        {"particlevely", get_field<&Particle::vy>},
        {"setparticlevely", set_field<&Particle::vy>},
        {"particleaccx", get_field<&Particle::ax>},
        {"setparticleaccx", set_field<&Particle::ax>},
        {"particleaccy", get_field<&Particle::ay>},
        {"setparticleaccy", set_field<&Particle::ay>},
        {"particlecycle", get_field<&Particle::cycle>},
        {"setparticlecycle", set_field<&Particle::cycle>},
        {"particlemaxcycle", get_field<&Particle::cycles>},
        {"setparticlemaxcycle", set_field<&Particle::cycles>},
        {"particleindex", get_field<&Particle::frame>},
        {"setparticleindex", set_field<&Particle::frame>},
        {"particleloop", get_field<&Particle::loop>},
        {"setparticleloop", set_field<&Particle::loop>},
        {"particlesprite", get_field<&Particle::sprite>},
        {"setparticlesprite", bi_setparticlesprite},
        {"particlealpha", get_field<&Particle::alpha>},
        {"setparticlealpha", set_field<&Particle::alpha>},
        {"particleangle", get_field<&Particle::angle>},
        {"setparticleangle", set_field<&Particle::angle>},
        {"particleoptions", get_field<&Particle::options>},
        {"setparticleoptions", set_field<&Particle::options>},
        {nullptr, nullptr},
    };
    return list;
}

}  // namespace zal
