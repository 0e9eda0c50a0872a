// Motion built-ins: speed and direction, limits, timers, global gravity,
// friction and border, and the geometry library.
#include <cmath>
#include <cstring>

#include "core/scope.h"
#include "platform/arena.h"
#include "platform/clock.h"
#include "platform/numtext.h"
#include "world/geometry.h"
#include "world/world_args.h"
#include "world/world_builtins.h"
#include "world/world_state.h"

namespace zal::world {

namespace {

// The four axis angles are set exactly, so 90 gives vx 0 with no cosine rounding. Any other angle,
// in degrees, goes through cos and sin.
void set_direction(Sprite& s, double degrees, double speed) {
    if (degrees == 0 || degrees == 360) s.vx = speed, s.vy = 0;
    else if (degrees == 180) s.vx = -speed, s.vy = 0;
    else if (degrees == 90) s.vx = 0, s.vy = speed;
    else if (degrees == 270) s.vx = 0, s.vy = -speed;
    else s.vx = speed * std::cos(degrees * kDegToRad), s.vy = speed * std::sin(degrees * kDegToRad);
}

// Gives the direction in degrees of the velocity vector.
double direction_of(const Sprite& s) { return vector_angle(s.vx, s.vy) * kRadToDeg; }

SpriteTimer* find_timer(Sprite& s, uint32_t id) {
    for (SpriteTimer& t : s.timers)
        if (t.id == id) return &t;
    return nullptr;
}

// Truncates toward zero, so the geometry built-ins work on whole coordinates.
double whole(const Cell& c) { return std::trunc(cell_number(&c)); }

}  // namespace

void bi_setspritevelocity(Node*) {
    ArgCells a(2);
    // Keeps the current direction from vx and vy and changes only the speed.
    if (Sprite* s = arg_sprite(a[0])) set_direction(*s, direction_of(*s), cell_number(&a[1]));
}

void bi_spritevelocity(Node*) {
    ArgCells a(1);
    Sprite* s = arg_sprite(a[0]);
    push_number(s != nullptr ? std::sqrt(s->vx * s->vx + s->vy * s->vy) : 0);
}

void bi_setspritedirection(Node*) {
    ArgCells a(3);
    Sprite* s = arg_sprite(a[0]);
    if (s == nullptr) return;
    double speed = cell_number(&a[2]);
    // A speed of -1 keeps the current one, so vx 3, vy 4 keeps speed 5.
    if (speed == -1) speed = std::sqrt(s->vx * s->vx + s->vy * s->vy);
    set_direction(*s, cell_number(&a[1]), speed);
}

void bi_spritedirection(Node*) {
    ArgCells a(1);
    Sprite* s = arg_sprite(a[0]);
    push_number(s != nullptr ? direction_of(*s) : 0);
}

void bi_setspritevellimits(Node*) {
    ArgCells a(3);
    if (Sprite* s = arg_sprite(a[0])) {
        s->limit_low = cell_number(&a[1]);
        s->limit_high = cell_number(&a[2]);
    }
}

void bi_setspritetimer(Node*) {
    ArgCells a(4);
    Sprite* s = arg_sprite(a[0]);
    if (s == nullptr) return;
    uint32_t id = arg_u32(a[1]);
    SpriteTimer t;
    t.id = id;
    t.interval = arg_u32(a[2]);
    t.data = arg_int(a[3]);
    // A known id replaces the whole timer with a fresh record. A new id is added only while fewer
    // than kMaxTimers exist; otherwise nothing happens.
    if (SpriteTimer* old = find_timer(*s, id)) *old = t;
    else if (s->timers.size() < kMaxTimers) s->timers.push_back(t);
}

void bi_killspritetimer(Node*) {
    ArgCells a(2);
    Sprite* s = arg_sprite(a[0]);
    if (s == nullptr) return;
    uint32_t id = arg_u32(a[1]);
    // Removes only the first timer with the given id.
    for (size_t i = 0; i < s->timers.size(); ++i)
        if (s->timers[i].id == id) {
            s->timers.erase(s->timers.begin() + static_cast<long>(i));
            return;
        }
}

void bi_pausespritetimer(Node*) {
    ArgCells a(3);
    if (Sprite* s = arg_sprite(a[0]))
        if (SpriteTimer* t = find_timer(*s, arg_u32(a[1]))) t->paused = arg_int(a[2]);
}

// An id without a timer gives 0.
void bi_spritetimer(Node*) {
    ArgCells a(2);
    Sprite* s = arg_sprite(a[0]);
    // Gives the timer's paused value.
    SpriteTimer* t = s != nullptr ? find_timer(*s, arg_u32(a[1])) : nullptr;
    push_number(t != nullptr ? t->paused : 0);
}

void bi_setgravity(Node*) {
    ArgCells a(1);
    world().gravity = cell_number(&a[0]);
}
void bi_gravity(Node*) { push_number(world().gravity); }
void bi_setfriction(Node*) {
    ArgCells a(1);
    world().friction = cell_number(&a[0]);
}
void bi_friction(Node*) { push_number(world().friction); }

void bi_setborder(Node*) {
    ArgCells a(4);
    Rect& b = world().border;
    // Arguments are left, top, right, bottom.
    b = {arg_int(a[0]), arg_int(a[1]), arg_int(a[2]), arg_int(a[3])};
    // A declared BORDER$ with a buffer of four integers mirrors the border.
    if (Var* v = find_variable("BORDER$"); v != nullptr && v->data != nullptr && arena::block_size(v->data) >= 16) {
        int32_t words[4] = {b.left, b.top, b.right, b.bottom};
        // Copies the four edges, in that order, as 32-bit words into the variable's buffer.
        std::memcpy(v->data, words, 16);
    }
}

void bi_distance(Node*) {
    ArgCells a(4);
    // Manhattan distance of truncated coordinates: (1.9, 0) to (4, 3) gives 3 + 3 = 6.
    push_number(std::fabs(whole(a[0]) - whole(a[2])) + std::fabs(whole(a[1]) - whole(a[3])));
}

void bi_middle(Node*) {
    ArgCells a(6);
    double x1 = whole(a[0]), y1 = whole(a[1]), x2 = whole(a[2]), y2 = whole(a[3]);
    // The truncated midpoint goes into the fifth and sixth arguments, so x values 1 and 4 give 2.
    store_number(a[4], std::trunc((x2 - x1) / 2 + x1));
    store_number(a[5], std::trunc((y2 - y1) / 2 + y1));
}

void bi_angle(Node*) {
    ArgCells a(4);
    // Angle in degrees of the vector from the first point to the second.
    push_number(vector_angle(whole(a[2]) - whole(a[0]), whole(a[3]) - whole(a[1])) * kRadToDeg);
}

void bi_incangle(Node*) {
    ArgCells a(2);
    double v = cell_number(&a[0]) + cell_number(&a[1]);
    // Only one correction is applied: 350 + 30 gives 20, -400 gives -40, and 360 stays 360.
    if (v < 0) v += 360;
    else if (v > 360) v -= 360;
    push_number(v);
}

void bi_incanglerad(Node*) {
    ArgCells a(2);
    double v = cell_number(&a[0]) + cell_number(&a[1]);
    // Adds or subtracts 2π, at most 1000 times each, while the sum is below 0 or above 360.
    for (int i = 0; v < 0 && i < 1000; ++i) v += 6.28318530718;
    for (int i = 0; v > 360 && i < 1000; ++i) v -= 6.28318530718;
    push_number(v);
}

void bi_torad(Node*) {
    ArgCells a(1);
    push_number(cell_number(&a[0]) / kRadToDeg);
}

void bi_todeg(Node*) {
    ArgCells a(1);
    push_number(cell_number(&a[0]) * kRadToDeg);
}

void bi_cos256(Node*) {
    ArgCells a(1);
    push_number(cos256(to_int32(cell_number(&a[0]))));
}

void bi_sin256(Node*) {
    ArgCells a(1);
    // The sine is the cosine a quarter turn back: 64 here, a quarter of 256, and 90 degrees in
    // bi_sin360.
    push_number(cos256(to_int32(cell_number(&a[0])) - 64));
}

namespace {
// Rounds halves up, so 2.5 gives 3 and -2.5 gives -2.
int rounded(double a) {
    double n = std::floor(a);
    if (a - n >= 0.5) n += 1;
    return static_cast<int>(n);
}
}  // namespace

void bi_cos360(Node*) {
    ArgCells a(1);
    // The wrapped angle is rounded to a whole degree before the cos360 lookup.
    push_number(cos360(rounded(wrap_degrees(cell_number(&a[0])))));
}

void bi_sin360(Node*) {
    ArgCells a(1);
    push_number(cos360(rounded(wrap_degrees(cell_number(&a[0]) - 90))));
}

}  // namespace zal::world
