/*
 * Runs the world's processing step. world_process rebuilds the display when flagged, decides
 * whether this clock value is a gravity tick and a motion tick, runs update_sprites and then
 * advances paths. update_sprites walks the sprite chain under a walk guard and gives each live
 * sprite to update_one. update_one handles lifetime, animation, limits, timers, gravity, motion,
 * the AI message, collisions and the border rule. Calls into program code can destroy sprites, so
 * the record is found again by handle after each one.
 */
#include "world/motion.h"

#include <cmath>
#include <cstdlib>

#include "game/game_context.h"
#include "world/boxes.h"
#include "world/callbacks.h"
#include "world/collision.h"
#include "world/collision_grid.h"
#include "world/display_list.h"
#include "world/path_store.h"
#include "world/sprite_store.h"
#include "world/world_state.h"

namespace zal::world {

namespace {

// Truncates toward zero, so -1.5 gives -1.
int ipart(double v) { return static_cast<int>(v); }

// Steps the frame every frame_period ms, and steps backward when last_frame is below first_frame.
// With first 0, last 3 and frame 3, the frame steps to 4 and wraps to 0. Once loops_done reaches a
// loop count other than -1, the frame stays on last_frame with period 0, and kHideAtEnd also hides
// the sprite.
void animate(Sprite& s, uint32_t now) {
    if (s.frame_period == 0 || s.surface == nullptr || !s.visible) return;
    if (now - s.anim_time < static_cast<uint32_t>(s.frame_period)) return;
    bool wrapped = false;
    if (s.last_frame < s.first_frame) {
        if (--s.frame < s.last_frame) wrapped = true;
    } else if (++s.frame > s.last_frame) {
        wrapped = true;
    }
    if (wrapped) {
        s.frame = s.first_frame;
        if (s.loops != -1) {
            ++s.loops_done;
            if (s.loops_done >= s.loops) {
                s.frame = s.last_frame;
                s.frame_period = 0;
                if (s.options_high & kHideAtEnd) {
                    bool was_visible = s.visible != 0;
                    s.visible = 0;
                    grid_remove_sprite(s);
                    if (was_visible) world().relight_flag = world().display_flag = true;
                }
            }
        }
    }
    s.anim_time = now;
}

// Clamps the magnitude into [low, high] and keeps the sign, with zero counting as positive. With
// limits 1 and 5, 0 becomes 1 and -7 becomes -5.
void limit(double& v, double low, double high) {
    if (std::fabs(v) < low) v = v < 0 ? -low : low;
    if (std::fabs(v) > high) v = v < 0 ? -high : high;
}

// Wrap-around at the border.
void wrap_around(Sprite& s) {
    const Rect& b = world().border;
    const Rect& cb = s.collision_box;
    bool moved = false;
    // A box wholly past one side moves to the opposite side. Boxes are recomputed only if a
    // coordinate changed.
    if (cb.left > b.right) s.x = b.left - s.collide_rect.right + s.collide_rect.left + 1, moved = true;
    else if (cb.right < b.left) s.x = b.right - (s.drawn_box.left - ipart(s.x)) + s.collide_rect.left - 1, moved = true;
    if (cb.top > b.bottom) s.y = b.top + s.collide_rect.top - s.collide_rect.bottom + 1, moved = true;
    else if (cb.bottom < b.top) s.y = b.bottom + s.collide_rect.top - (s.drawn_box.top - ipart(s.y)) - 1, moved = true;
    if (moved) compute_boxes(s);
}

// The border rule; the sprite may be deleted by the messages.
void border_rule(Sprite* s, int sx, int sy) {
    // Acts only while last_result is non-zero and kKeepInside is set. For each axis the collision
    // box crosses, it reports a one-pixel strip just outside that side, bounces or zeroes the
    // velocity on that axis, and puts that coordinate back to the step's start. For example,
    // border left 0 and box left -3 give the strip {-1, top, 0, bottom}.
    WorldState& w = world();
    if (w.last_result == 0 || !(s->options & kKeepInside)) return;
    const uint32_t h = s->handle;
    const Rect& b = w.border;
    bool hit = false;
    for (int axis = 1; axis <= 2; ++axis) {
        const Rect& cb = s->collision_box;
        bool out = axis == 1 ? (cb.left < b.left || cb.right > b.right) : (cb.top < b.top || cb.bottom > b.bottom);
        if (!out) continue;
        hit = true;
        Rect edge = b;
        if (axis == 1) edge = cb.left < b.left ? Rect{b.left - 1, b.top, b.left, b.bottom} : Rect{b.right, b.top, b.right + 1, b.bottom};
        else edge = cb.top < b.top ? Rect{b.left, b.top - 1, b.right, b.top} : Rect{b.left, b.bottom, b.right, b.bottom + 1};
        report_border(h, edge);
        double& v = axis == 1 ? s->vx : s->vy;
        if ((s->options_high & kBounceMode) || s->elasticity != 0) {
            // A speed below the gravity added this step is zeroed instead of bounced.
            if (std::fabs(v) >= w.gravity_accumulator) elastic_response(*s, nullptr, axis);
            else v = 0;
        } else {
            v = 0;
        }
        if (axis == 1) s->x = sx;
        else s->y = sy;
        compute_boxes(*s);
    }
    if (!hit) return;
    if (game::game().collision_messages) call_game(kCollision, static_cast<int32_t>(h), 0);
    if (Sprite* t = sprite_from_handle(h); t != nullptr && (t->options & kBorderMessage)) call_sprite(h, kCollision, 0, 0);
}

void update_one(Sprite* s, uint32_t now, bool gravity_tick, bool motion_tick, double delta) {
    WorldState& w = world();
    const uint32_t h = s->handle;
    if (s->destroyed || s->pending_delete || (s->options & kInactive) || s->frozen) return;
    if (s->lifetime != 0 && now - s->lifetime_start >= static_cast<uint32_t>(s->lifetime)) {
        sprite_delete_later(h);
        sprite_destroy(h);
        return;
    }
    // The frame period follows speed: factor 10 at vx 3, vy 4 (speed 5) gives 50 ms.
    if (s->anim_speed_vel != 0) s->frame_period = ipart(s->anim_speed_vel * std::sqrt(s->vx * s->vx + s->vy * s->vy));
    animate(*s, now);
    if (s->options & kDecoration) return;
    if (s->limit_low != 0 || s->limit_high != 0) {
        limit(s->vx, s->limit_low, s->limit_high);
        limit(s->vy, s->limit_low, s->limit_high);
    }
    for (size_t i = 0; i < s->timers.size(); ++i) {
        SpriteTimer& t = s->timers[i];
        // id and data are copied first because the procedure may change the timers and leave t
        // invalid.
        if (t.paused || now - t.last < t.interval) continue;
        uint32_t id = t.id;
        int32_t data = t.data;
        t.last = now;
        if (s->procedure != 0) {
            call_sprite(h, kTimer, static_cast<int32_t>(id), data);
            s = sprite_from_handle(h);
            if (s == nullptr || s->pending_delete) return;
        }
    }
    // Sets the start point that goes to the collision check and is restored by the border rule. It
    // is the position itself when that was just set, otherwise the whole-pixel position saved at
    // the end of the last step.
    int sx = s->position_pending ? ipart(s->x) : ipart(s->previous_x);
    int sy = s->position_pending ? ipart(s->y) : ipart(s->previous_y);
    // With AI messages on and an ai_period other than -1, the sprite moves only once every
    // ai_period ms.
    bool moves = !(s->ai_period != -1 && (s->options & kAiMessages) && now - s->ai_time < static_cast<uint32_t>(s->ai_period));
    if (moves && s->ai_period != -1 && (s->options & kAiMessages)) s->ai_time = now;
    if (moves && (s->options & kMovesInView)) moves = wants_display(*s);
    // These are per-sprite values read by border_rule: the gravity added this step, and a result
    // that must stay non-zero for the rule to act.
    w.gravity_accumulator = 0;
    w.last_result = 1;
    if (moves) {
        if (gravity_tick && s->mass != 0) {
            if (w.gravity != 0) {
                // With mass 1, gravity 0.5 and delta 1, this adds 1.0 to vy, but only if the row
                // reached is the current one or not blocked. Otherwise y goes back to previous_y
                // and, without bounce or elasticity, vy stops.
                double g = (s->mass + 1) * w.gravity * delta;
                w.gravity_accumulator = g;
                int row = ipart((s->vy + g) * delta + s->y);
                if (row == ipart(s->y) || !move_blocked(h, ipart(s->x), row)) {
                    if ((s = sprite_from_handle(h)) == nullptr) return;
                    s->vy += g;
                } else {
                    if ((s = sprite_from_handle(h)) == nullptr) return;
                    if (s->previous_y != 0) s->y = s->previous_y;
                    if (!(s->options_high & kBounceMode) && s->elasticity == 0) s->vy = 0;
                }
            }
            if (s->gravity != 0) {
                double f = (s->mass + 1) * s->gravity;
                w.gravity_accumulator += f;
                int row = ipart(f * delta + s->vy + s->y);
                bool free = row == ipart(s->y) || !move_blocked(h, ipart(s->x), row);
                if ((s = sprite_from_handle(h)) == nullptr) return;
                if (free) s->vy += f;
            }
        }
        if (motion_tick && (s->vx != 0 || s->vy != 0)) {
            if (!(s->options & kNoFriction) && w.friction != 0) {
                // Friction 0.1 turns vx 10 into 9. The same acceleration is then added to both
                // axes.
                s->vx -= w.friction * s->vx;
                s->vy -= w.friction * s->vy;
            }
            s->vx += s->acceleration;
            s->vy += s->acceleration;
            s->x += s->vx * delta;
            s->y += s->vy * delta;
            if (ipart(s->x) != sx || ipart(s->y) != sy) {
                compute_boxes(*s);
                if (s->options & kWrapAround) wrap_around(*s);
            }
        }
        if ((s->options & kAiMessages) && s->procedure != 0) {
            call_sprite(h, kAiMessage, ipart(s->x), ipart(s->y));
            if ((s = sprite_from_handle(h)) == nullptr || s->pending_delete) return;
        }
        if (ipart(s->x) != sx || ipart(s->y) != sy || s->moved) {
            s->moved = false;
            note_display_change(*s);
            // The walk keeps the record allocated: a destruction inside shows as the mark.
            if ((s->options & kCollides) && s->visible) {
                handle_collisions(h, sx, sy);
                if (s->destroyed || s->pending_delete) return;
            }
            border_rule(s, sx, sy);
            if (s->destroyed) return;
        }
    }
    s->position_pending = false;
    s->previous_x = ipart(s->x);
    s->previous_y = ipart(s->y);
}

}  // namespace

// The caller's stamp is restored at the end, so a walk started inside another leaves the outer
// stamp in place.
void update_sprites(uint32_t now, bool gravity_tick, bool motion_tick, double delta) {
    WorldState& w = world();
    WalkGuard guard;
    static uint64_t steps = 0;
    const uint64_t outer_stamp = w.step_stamp;
    w.step_stamp = ++steps;
    drain_pending();
    for (Sprite* s = w.head; s != nullptr;) {
        const uint32_t h = s->handle;
        const uint64_t calls = w.calls_into_zal;
        if (s->next != nullptr) s->next->prefetch();
        if (!s->destroyed && !s->pending_delete) update_one(s, now, gravity_tick, motion_tick, delta);
        if (!w.pending.empty()) drain_pending();
        // After a call into ZAL code the record is found again by handle: it
        // outlives a destruction inside the walk (marked, freed by the guard).
        if (w.calls_into_zal != calls) s = sprite_record(h);
        s = s != nullptr ? s->next : nullptr;
    }
    w.step_stamp = outer_stamp;
}

void world_process(uint32_t clock) {
    WorldState& w = world();
    game::GameContext& g = game::game();
    if (w.display_flag) display_update();
    // A period of -1 gives a tick on every call. With period 20 and the last tick at 100, the next
    // tick comes at clock 120, not 115, and 120 is recorded.
    bool gravity_tick = g.gravity_period == -1 || static_cast<int64_t>(clock - w.last_gravity) >= g.gravity_period;
    if (gravity_tick) w.last_gravity = clock;
    bool motion_tick = g.motion_period == -1 || static_cast<int64_t>(clock - w.last_motion) >= g.motion_period;
    if (motion_tick) w.last_motion = clock;
    update_sprites(clock, gravity_tick, motion_tick, g.delta);
    advance_paths();
}

}  // namespace zal::world
