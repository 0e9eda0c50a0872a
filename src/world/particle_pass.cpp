/*
 * Runs, draws, clears and counts the particles of one group over the store's newest-first list,
 * where group 0 selects all. Each pass holds a ParticleWalk guard, so removed records stay linked
 * and the loop can step on through next after a removal or after a call into game code. A
 * processing pass adds acceleration to velocity, applies optional physics, moves by velocity
 * scaled by the frame delta, tests collisions against another group, ages the particle, and then
 * recycles, marks or removes it. Game callbacks can remove any particle or sprite, so each
 * callback is followed by a fresh handle lookup before the record is used again.
 */
#include "world/particle_pass.h"

#include <cmath>
#include <numbers>

#include "game/game_context.h"
#include "world/callbacks.h"
#include "world/masks.h"
#include "world/particle_store.h"
#include "world/sprite_render.h"
#include "world/sprite_store.h"
#include "world/world_state.h"

namespace zal::world {

namespace {

// The handle's bits are passed as the signed parameter that the game callbacks take.
int32_t handle_param(uint32_t handle) { return static_cast<int32_t>(handle); }

// A particle whose sprite is gone goes with it.
bool orphaned(const Particle& p) { return sprite_from_handle(p.sprite) == nullptr; }

// The share of a life still to run; 0 for a particle without cycles.
double remaining(const Particle& p) {
    // For example, with cycles 10 and cycle just raised to 1 the share is 9/10 = 0.9; a cycle
    // count of 0 or below gives 0.
    return p.cycles > 0 ? static_cast<double>(p.cycles - p.cycle) / static_cast<double>(p.cycles) : 0.0;
}

// Truncates the position toward zero and spans the sprite's box from there: a particle at (12.7,
// 3.2) with a 16x8 box gives {12, 3, 28, 11}.
Rect particle_rect(const Particle& p, const Sprite& s) {
    const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
    return {x, y, x + s.box_width, y + s.box_height};
}

// Half-open test: rectangles that only share an edge, such as one with right 10 against one with
// left 10, do not intersect.
bool intersects(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// True when a set pixel of one particle's frame lies on a set pixel of the
// other's inside the overlap of their rectangles.
bool frames_meet(const Particle& p, Sprite& s, const Rect& p_rect, const Particle& q, Sprite& t, const Rect& q_rect) {
    // A frame without a mask counts as having no meeting pixel, so the pair does not collide.
    const FrameMask* mp = frame_mask(s, p.frame);
    const FrameMask* mq = frame_mask(t, q.frame);
    if (mp == nullptr || mq == nullptr) return false;
    const Rect o = game::intersect(p_rect, q_rect);
    // Scans only the overlap and tests each point in each frame's own coordinates, relative to
    // that rectangle's top-left corner.
    for (int y = o.top; y < o.bottom; ++y)
        for (int x = o.left; x < o.right; ++x)
            if (mp->test(x - p_rect.left, y - p_rect.top) && mq->test(x - q_rect.left, y - q_rect.top)) return true;
    return false;
}

// The first particle of the collide group whose rectangle overlaps; 0 when
// the first of that group does not, or when both sprites ask for pixel
// collision and no pixels of the two frames meet.
uint32_t first_hit(const Particle& p) {
    Sprite* s = sprite_from_handle(p.sprite);
    if (s == nullptr) return 0;
    const Rect mine = particle_rect(p, *s);
    // Self, removed records, other groups and particles with dead sprites are skipped; the first
    // particle left decides the result and the walk never looks past it.
    for (Particle* q = particle_head(); q != nullptr; q = q->next) {
        if (q == &p || q->removed || q->group != p.collide_group) continue;
        Sprite* t = sprite_from_handle(q->sprite);
        if (t == nullptr) continue;
        const Rect theirs = particle_rect(*q, *t);
        if (!intersects(mine, theirs)) return 0;
        if ((s->options & kPixelCollision) && (t->options & kPixelCollision) && !frames_meet(p, *s, mine, *q, *t, theirs))
            return 0;
        return q->handle;
    }
    return 0;
}

void animate(Particle& p, const Sprite& s, uint32_t now) {
    // The unsigned difference survives a wrap of the tick counter: frame_time 4294967290 and now 5
    // give 11.
    if (static_cast<int64_t>(now - p.frame_time) < s.frame_period) return;
    p.frame_time = now;
    // Past last_frame the frame returns to first_frame, so frames cycle through first..last.
    if (++p.frame > s.last_frame) p.frame = s.first_frame;
}

// One particle's pass; the record may be removed by the calls it makes.
void process_one(uint32_t handle, uint32_t now, double delta, const WorldState& w) {
    Particle* p = particle_from_handle(handle);
    // Acceleration feeds velocity before physics adjusts it, and only velocity is scaled by delta
    // when the position moves.
    p->vx += p->ax;
    p->vy += p->ay;
    if (p->options & kParticlePhysics) {
        if (w.friction != 0) {
            p->vx -= w.friction;
            p->vy -= w.friction;
        }
        if (w.gravity != 0) p->vy += w.gravity;
    }
    p->x += p->vx * delta;
    p->y += p->vy * delta;
    if (p->collide_group != 0) {
        const uint32_t hit = first_hit(*p);
        // A hit is reported only when the particle asks for hit messages; otherwise the test has
        // no effect.
        if (hit != 0 && (p->options & kParticleHitMessage)) {
            call_game(kParticleHit, handle_param(handle), handle_param(hit));
            // The callback may have removed this particle or its sprite, and either way the lookup
            // finds nothing and the pass ends for it.
            if ((p = particle_from_handle(handle)) == nullptr) return;
        }
    }
    // Aging comes after movement, so alpha and angle use the count that includes this pass:
    // start_alpha 200 at cycle 1 of 4 gives 150.
    ++p->cycle;
    // A start_alpha of -1 leaves alpha as it was last set.
    if (p->start_alpha != -1) p->alpha = static_cast<int32_t>(remaining(*p) * p->start_alpha);
    // The angle shrinks with the life left: 3 of 4 cycles remaining gives 270 degrees.
    if (p->options & kParticleSpin) p->angle = static_cast<int32_t>(remaining(*p) * 360);
    const Sprite* s = sprite_from_handle(p->sprite);
    if (s == nullptr) {
        particle_remove(p);
        return;
    }
    // While cycles remain only the frame animates; reaching cycles ends this life.
    if (p->cycle < p->cycles) {
        animate(*p, *s, now);
    } else {
        if (p->options & kParticleLifeMessage) {
            call_game(kParticleLifeEnd, handle_param(handle), 0);
            if ((p = particle_from_handle(handle)) == nullptr) return;
            if ((s = sprite_from_handle(p->sprite)) == nullptr) {
                particle_remove(p);
                return;
            }
        }
        // A loop of 0 marks the particle for removal below; any other value restarts it from its
        // saved start position, velocity and first frame, with a fresh frame timer.
        if (p->loop == 0) {
            p->removal = true;
        } else {
            p->cycle = 0;
            p->frame = s->first_frame;
            p->x = p->start_x;
            p->y = p->start_y;
            p->vx = p->start_vx;
            p->vy = p->start_vy;
            if (p->start_alpha != 0) p->alpha = p->start_alpha;
            p->frame_time = now;
        }
    }
    if (!p->removal) return;
    // A zero answer keeps the record for now; removal stays set, so the next processing pass
    // removes it at its top check without asking.
    if (p->options & kParticleAskRemoval) {
        const int answer = call_game(kParticleRemoving, handle_param(handle), 0);
        if ((p = particle_from_handle(handle)) == nullptr || answer == 0) return;
    }
    particle_remove(p);
}

}  // namespace

void process_particles(int32_t group, uint32_t now) {
    // The delta and the world state are read once for the whole pass.
    const double delta = game::game().delta;
    const WorldState& w = world();
    drain_pending();
    ParticleWalk walk;
    for (Particle* p = particle_head(); p != nullptr; p = p->next) {
        if (p->removed) continue;
        // Marked or orphaned particles are removed in every pass, whatever group is asked for.
        if (p->removal || orphaned(*p)) {
            particle_remove(p);
            continue;
        }
        if (!in_group(*p, group)) continue;
        // Passed by handle so process_one can look the particle up again after each callback.
        process_one(p->handle, now, delta, w);
    }
}

void render_particles(int32_t group) {
    game::GameContext& g = game::game();
    // Without a render target nothing is drawn.
    if (g.target.target == nullptr) return;
    const WorldState& w = world();
    const int ox = static_cast<int>(w.origin_x), oy = static_cast<int>(w.origin_y);
    ParticleWalk walk;
    for (Particle* p = particle_head(); p != nullptr; p = p->next) {
        if (p->removed || !in_group(*p, group)) continue;
        Sprite* s = sprite_from_handle(p->sprite);
        if (s == nullptr) continue;
        // Positions are truncated and shifted by the world origin into target coordinates, and the
        // stored angle in degrees becomes radians: 180 gives pi.
        draw_sprite_frame(g.target, *s, static_cast<int>(p->x) - ox, static_cast<int>(p->y) - oy, p->frame, p->alpha,
                          0, 0, p->angle * std::numbers::pi / 180.0);
    }
}

void clear_particles(int32_t group) {
    ParticleWalk walk;
    for (Particle* p = particle_head(); p != nullptr; p = p->next) {
        if (p->removed || !in_group(*p, group)) continue;
        // A zero answer keeps the particle; after a nonzero answer the record is removed only if
        // its handle still finds it, since the callback may have removed it or its sprite.
        if (p->options & kParticleAskRemoval) {
            const uint32_t handle = p->handle;
            if (call_game(kParticleRemoving, handle_param(handle), 0) == 0) continue;
            if (particle_from_handle(handle) == nullptr) continue;
        }
        particle_remove(p);
    }
}

int count_particles(int32_t group) {
    // Counts without removing anything: orphaned records are skipped here, not freed.
    drain_pending();
    int n = 0;
    for (Particle* p = particle_head(); p != nullptr; p = p->next)
        if (!p->removed && !orphaned(*p) && in_group(*p, group)) ++n;
    return n;
}

}  // namespace zal::world
