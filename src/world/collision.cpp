/*
 * Finds the contacts of a sprite's collision box with other sprites and with static rectangles
 * through the collision grid, reports them and resolves them. handle_collisions picks one of three
 * paths: a line walk that stops at the first contact along the move, an axis-by-axis pass
 * (horizontal, then vertical), or one pass over the current box. The last two go through
 * report_and_resolve, which reports every contact before resolving them one partner at a time. A
 * report writes a side, an angle and a point into the T_COLLIDE% and S_COLLIDE% buffers and sends
 * message 1025. resolve then blocks, pushes, bounces or slides according to option bits and the
 * chain's last result, re-fetching both sprites by handle after every call into ZAL code.
 */
#include "world/collision.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/scope.h"
#include "game/game_context.h"
#include "platform/arena.h"
#include "world/boxes.h"
#include "world/callbacks.h"
#include "world/geometry.h"
#include "world/masks.h"
#include "world/sprite_store.h"
#include "world/world_state.h"

namespace zal::world {

namespace {

// Side bits, one per hex digit, stored in the first two bytes of a contact buffer.
constexpr uint16_t kBottom = 0x1, kTop = 0x10, kRight = 0x100, kLeft = 0x1000;

// Half-open overlap: boxes that only share an edge (right 10, left 10) do not meet.
bool meets(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The same without branches, for the grid scan.
bool boxes_meet(const Rect& a, const Rect& b) {
    // Bitwise & evaluates all four comparisons, so there is no early exit.
    return (a.left < b.right) & (b.left < a.right) & (a.top < b.bottom) & (b.top < a.bottom);
}

// Linear search of the partner id hashes this sprite collides with.
bool collides_with(const Sprite& s, uint32_t hash) {
    return std::find(s.collide_hashes.begin(), s.collide_hashes.end(), hash) != s.collide_hashes.end();
}

// Pixel test of two masks; the first common pixel relative to the partner's box.
bool masks_meet(Sprite& s, const Rect& s_box, Sprite& p, int& px, int& py) {
    const FrameMask* ms = frame_mask(s, s.frame);
    const FrameMask* mp = frame_mask(p, p.frame);
    // A frame without a mask on either side gives no pixel contact.
    if (ms == nullptr || mp == nullptr) return false;
    const Rect& p_box = p.drawn_box;
    Rect o = intersect(s_box, p_box);
    if (o.empty()) return false;
    // Mask tests use coordinates relative to each drawn box, but the point returned is relative to
    // the partner's collision box, the same base as the box-mode contact point.
    for (int x = o.left; x < o.right; ++x)
        for (int y = o.top; y < o.bottom; ++y)
            if (ms->test(x - s_box.left, y - s_box.top) && mp->test(x - p_box.left, y - p_box.top)) {
                px = x - p.collision_box.left;
                py = y - p.collision_box.top;
                return true;
            }
    return false;
}

// t is written into T_COLLIDE%, s into S_COLLIDE%.
struct Sides {
    uint16_t t = 0, s = 0;
};

enum class Axis { None, Horizontal, Vertical };

// angle is in whole degrees from the rectangle's centre towards the sprite's centre; (tx, ty) and
// (sx, sy) are the points written into the two buffers.
struct Report {
    Sides sides;
    int angle = 0;
    int tx = 0, ty = 0, sx = 0, sy = 0;
};

// The two variables are looked up once per processing step (reports can be
// many); outside a step each query looks them up again.
Var* contact_variable(const char* name) {
    // A step_stamp of 0 means no processing step is running; any other value that differs from the
    // cached stamp refreshes both pointers.
    static uint64_t stamp = 0;
    static Var* t_var = nullptr;
    static Var* s_var = nullptr;
    const uint64_t now = world().step_stamp;
    if (now == 0) return find_variable(name);
    if (stamp != now) {
        t_var = find_variable("T_COLLIDE%");
        s_var = find_variable("S_COLLIDE%");
        stamp = now;
    }
    // Inside a step only the first letter of the name picks the cached variable.
    return name[0] == 'T' ? t_var : s_var;
}

uint8_t* collide_buffer(const char* name) {
    Var* v = contact_variable(name);
    if (v == nullptr || v->data == nullptr) return nullptr;
    // The layout needs 16 bytes: the side in bytes 0-1, then angle, x and y as 32-bit words at
    // offsets 4, 8 and 12.
    long size = arena::block_size(v->data);
    return size >= 16 ? static_cast<uint8_t*>(v->data) : nullptr;
}

void write_buffer(const char* name, uint16_t side, int angle, int x, int y) {
    uint8_t* b = collide_buffer(name);
    if (b == nullptr) return;
    std::memcpy(b, &side, 2);
    int32_t words[3] = {angle, x, y};
    std::memcpy(b + 4, words, 12);
}

// Returns the side now in the buffer, which message handlers may have rewritten; without a usable
// buffer the computed side stands.
uint16_t held_side(const char* name, uint16_t computed) {
    uint8_t* b = collide_buffer(name);
    if (b == nullptr) return computed;
    uint16_t side;
    std::memcpy(&side, b, 2);
    return side;
}

// Fills both structures for a contact; the rectangle is the partner's box
// or the static rectangle.
Report describe(const Sprite& s, const Sprite* partner, const Contact& c, Axis axis) {
    Report r;
    const Rect R = partner != nullptr ? partner->collision_box : c.rect;
    const Rect& cb = s.collision_box;
    // Integer centre of the rectangle: left 10, right 21 gives cx 15.
    int cx = R.left + (R.right - R.left) / 2, cy = R.top + (R.bottom - R.top) / 2;
    if (partner != nullptr) {
        r.tx = c.x;
        r.ty = c.y;
        // Distance from the rectangle's left edge to the sprite's right edge plus the contact
        // point: right 50, R.left 40 and c.x 3 give 13.
        r.sx = std::abs(cb.right - R.left) + c.x;
        r.sy = std::abs(cb.bottom - R.top) + c.y;
    } else {
        r.tx = cx;
        r.ty = cy;
        r.sx = std::abs(cb.right - R.left) + (cx - R.left);
        r.sy = std::abs(cb.bottom - R.top) + (cy - R.top);
    }
    int scx = cb.left + cb.width() / 2, scy = cb.top + cb.height() / 2;
    r.angle = static_cast<int>(vector_angle(scx - cx, scy - cy) * kRadToDeg);
    const double a = r.angle;
    bool pixel = (s.options & kPixelCollision) && !(s.options_high & kAxisByAxis);
    // Pixel mode chooses the sides by the quadrant of the angle. For example, 90 falls in 45..135
    // and gives bottom for T and top for S.
    if (pixel) {
        if (a >= 45 && a <= 135) r.sides = {kBottom, kTop};
        else if (a > 135 && a < 225) r.sides = {kLeft, kRight};
        else if (a >= 225 && a <= 315) r.sides = {kTop, kBottom};
        else r.sides = {kRight, kLeft};
    } else if (s.options_high & kAxisByAxis) {
        // The sides follow the movement on the axis being checked; no movement on that axis leaves
        // both sides 0.
        if (axis == Axis::Horizontal) {
            if (s.x > s.previous_x) r.sides = {kLeft, kRight};
            else if (s.x < s.previous_x) r.sides = {kRight, kLeft};
        } else if (axis == Axis::Vertical) {
            if (s.y > s.previous_y) r.sides = {kBottom, kTop};
            else if (s.y < s.previous_y) r.sides = {kTop, kBottom};
        }
    } else {
        // If the previous vertical span overlapped the rectangle, the contact is taken as
        // horizontal. For example, previous_y 30 with height 10 spans 30..40, which overlaps R
        // 35..60, so the side comes from the x movement. Otherwise the contact is vertical.
        double top = s.previous_y, bottom = s.previous_y + s.box_height;
        if (top < R.bottom && bottom > R.top) {
            if (s.x > s.previous_x) r.sides = {kRight, kLeft};
            else if (s.x < s.previous_x) r.sides = {kLeft, kRight};
        } else {
            r.sides = s.previous_y > R.top ? Sides{kTop, kBottom} : Sides{kBottom, kTop};
        }
    }
    return r;
}

void publish(const Report& r) {
    // The S angle points the opposite way: 270 becomes 90, while 180 stays at 360.
    int s_angle = r.angle + 180;
    if (s_angle > 360) s_angle -= 360;
    bool swapped = false;   // the order of the two sides is part of the report already
    (void)swapped;
    write_buffer("T_COLLIDE%", r.sides.t, r.angle, r.tx, r.ty);
    write_buffer("S_COLLIDE%", r.sides.s, s_angle, r.sx, r.sy);
}

// Fills the structures and sends the messages; the chain's last result.
int report(uint32_t h, const Contact& c, Axis axis, Report* out) {
    // A partner handle that no longer resolves aborts the report with 0.
    Sprite* s = sprite_from_handle(h);
    if (s == nullptr) return 0;
    Sprite* p = c.partner != 0 ? sprite_from_handle(c.partner) : nullptr;
    if (c.partner != 0 && p == nullptr) return 0;
    Report r = describe(*s, p, c, axis);
    if (out) *out = r;
    publish(r);
    // Both flags are read before any call into ZAL code, since the records may be gone afterwards.
    const bool to_sprite = (s->options & kBorderMessage) != 0;
    const bool to_partner = p != nullptr && (p->options & kBorderMessage);
    s = p = nullptr;
    int result = 1;
    // Before each further message both sprites must still exist and not be pending deletion; a
    // static contact needs only the sprite.
    auto both_alive = [&] {
        Sprite* a = sprite_from_handle(h);
        if (a == nullptr || a->pending_delete) return false;
        if (c.partner == 0) return true;
        Sprite* b = sprite_from_handle(c.partner);
        return b != nullptr && !b->pending_delete;
    };
    // The game gets the message first when collision messages are on. A zero result stops the
    // chain before the sprite, then the partner. The final result goes to last_result, which
    // resolve reads.
    if (game::game().collision_messages) result = call_game(kCollision, static_cast<int32_t>(h), static_cast<int32_t>(c.partner));
    if (result != 0 && to_sprite && both_alive()) result = call_sprite(h, kCollision, static_cast<int32_t>(c.partner), 0);
    if (result != 0 && to_partner && both_alive()) result = call_sprite(c.partner, kCollision, static_cast<int32_t>(h), 0);
    world().last_result = result;
    return result;
}

// One-dimensional elastic exchange along the line of centres. Equal masses swap their normal
// speeds: v1 2 and v2 0 become n1 0 and n2 2.
void two_body(Sprite& s, Sprite& p) {
    double m1 = s.mass, m2 = p.mass;
    float hw1 = static_cast<float>(s.collision_box.width()) / 2, hh1 = static_cast<float>(s.collision_box.height()) / 2;
    float hw2 = static_cast<float>(p.collision_box.width()) / 2, hh2 = static_cast<float>(p.collision_box.height()) / 2;
    double dx = (p.collision_box.left + hw2) - (s.collision_box.left + hw1);
    double dy = (p.collision_box.top + hh2) - (s.collision_box.top + hh1);
    // A zero dx beside a nonzero dy is nudged to a tiny positive value.
    if (std::fabs(dx) < 1e-12 * std::fabs(dy)) dx = (dx < 0 ? -1e-12 : 1e-12) * std::fabs(dy);
    double len = std::hypot(dx, dy);
    if (len == 0 || m1 + m2 == 0) return;
    double nx = dx / len, ny = dy / len;
    double v1 = s.vx * nx + s.vy * ny, v2 = p.vx * nx + p.vy * ny;
    double n1 = (v1 * (m1 - m2) + 2 * m2 * v2) / (m1 + m2);
    double n2 = m2 == 0 ? v2 : (v2 * (m2 - m1) + 2 * m1 * v1) / (m1 + m2);
    s.vx += (n1 - v1) * nx;
    s.vy += (n1 - v1) * ny;
    p.vx += (n2 - v2) * nx;
    p.vy += (n2 - v2) * ny;
}

void restore(Sprite& s, int rx, int ry) {
    s.x = rx;
    s.y = ry;
    compute_boxes(s);
}

void resolve(uint32_t h, const Contact& c, int rx, int ry, Axis axis, bool report_now) {
    Sprite* s = sprite_from_handle(h);
    if (s == nullptr) return;
    Sprite* p = c.partner != 0 ? sprite_from_handle(c.partner) : nullptr;
    if (c.partner != 0 && p == nullptr) return;
    // The partner's stop flags are taken before the report, which may run ZAL code.
    bool stop_x = p != nullptr && (p->options_high & kStopsVx);
    bool stop_y = p != nullptr && (p->options_high & kStopsVy);
    Report r;
    // On the line-walk path the report happens here. Otherwise the contacts were already reported,
    // and the buffers are rewritten from a fresh description of the current positions.
    if (report_now) {
        report(h, c, axis, &r);
        if ((s = sprite_from_handle(h)) == nullptr) return;
        p = c.partner != 0 ? sprite_from_handle(c.partner) : nullptr;
        if (c.partner != 0 && p == nullptr) return;
    } else {
        r = describe(*s, p, c, axis);
        publish(r);
    }
    WorldState& w = world();
    // Blocking applies only to a sprite that is not pending deletion, neither bouncing nor
    // line-walking, with zero elasticity, and only when the chain did not end with 0.
    const bool plain = !s->pending_delete && !(s->options_high & (kBounceMode | kLineWalk)) && s->elasticity == 0;
    if (w.last_result != 0 && plain) {
        if (p == nullptr) {
            // A static rectangle blocks like a solid partner: back to the restore position.
            restore(*s, rx, ry);
        } else {
            // Side 0 gives no direction, so both coordinates go back.
            uint16_t side = held_side("S_COLLIDE%", r.sides.s);
            if (side == 0) {
                restore(*s, rx, ry);
            } else if ((side == kBottom && (p->solid || (p->options_high & kBlocksBottom))) ||
                       (side == kTop && (p->solid || (p->options_high & kBlocksTop)))) {
                // A top or bottom block restores only y and clears can_move_y, so horizontal
                // motion continues.
                if (stop_y) s->vy = 0;
                s->can_move_y = 0;
                s->y = ry;
                compute_boxes(*s);
            } else if ((side == kRight && (p->solid || (p->options_high & kBlocksRight))) ||
                       (side == kLeft && (p->solid || (p->options_high & kBlocksLeft)))) {
                if (stop_x) s->vx = 0;
                s->can_move_x = 0;
                s->x = rx;
                compute_boxes(*s);
            }
        }
    }
    // Pushing, bouncing and sliding are skipped when either sprite is pending deletion or a
    // handler returned 0.
    if (s->pending_delete || (p != nullptr && p->pending_delete) || w.last_result == 0) return;
    // A push needs a partner with positive mass: speeds are exchanged, then damped without
    // turning, then the pusher goes back.
    if ((s->options & kPushes) && p != nullptr && p->mass > 0) {
        two_body(*s, *p);
        // The exchange has turned both speeds already; turning them again
        // would send the pushed partner back into the pusher.
        elastic_response(*s, p, 3, false);
        restore(*s, rx, ry);
    }
    // A bounce happens only while at least one speed component reaches the gravity accumulator;
    // slower sprites are treated as at rest.
    if ((s->options_high & kBounceMode) &&
        !(std::fabs(s->vx) < w.gravity_accumulator && std::fabs(s->vy) < w.gravity_accumulator)) {
        uint16_t tside = held_side("T_COLLIDE%", r.sides.t);
        // Axis 2 (vertical) for a top or bottom side or a partner asking for vertical bounces, 1
        // for left or right, otherwise 3 (both).
        int bounce_axis = 3;
        if (tside == kTop || tside == kBottom || (p != nullptr && (p->options & kBounceVertical))) bounce_axis = 2;
        else if (tside == kLeft || tside == kRight || (p != nullptr && (p->options & kBounceHorizontal))) bounce_axis = 1;
        elastic_response(*s, p, bounce_axis);
        restore(*s, rx, ry);
    }
    if (p != nullptr && s->mass != 0 && (s->options & kPhysics)) {
        // The slide direction is set at random once and flipped whenever neither trial is free.
        if (s->slide_direction == 0) s->slide_direction = std::rand() < 16384 ? 1 : 2;
        int step = s->slide_direction == 1 ? 1 : -1;
        double pcx = p->collision_box.left + p->collision_box.width() / 2.0;
        double scx = s->collision_box.left + s->collision_box.width() / 2.0;
        int away = scx >= pcx ? 1 : -1;
        // Tries one pixel away from the partner's centre first, then one pixel towards it.
        int tries[2] = {away * std::abs(step), -away * std::abs(step)};
        bool moved = false;
        for (int t : tries) {
            double trial = static_cast<int>(s->x) + t;
            // A trial equal to the last slide position is skipped so the sprite does not step back
            // to where it came from.
            if (trial == s->slide_memory) continue;
            std::vector<Contact> found;
            // First-only search: any contact rejects the trial.
            contacts_in(*s, test_rect_at(*s, static_cast<int>(trial), static_cast<int>(s->y)), true, found);
            if (found.empty()) {
                s->x = trial;
                s->slide_memory = trial;
                compute_boxes(*s);
                moved = true;
                break;
            }
        }
        if (!moved) s->slide_direction = s->slide_direction == 1 ? 2 : 1;
    }
}

void current_contacts(Sprite& s, std::vector<Contact>& out) { contacts_in(s, s.collision_box, false, out); }

// Reports every contact, then resolves the first until none is left.
void report_and_resolve(uint32_t h, const Rect* test, int rx, int ry, Axis axis) {
    std::vector<Contact> found;
    Sprite* s = sprite_from_handle(h);
    if (s == nullptr) return;
    contacts_in(*s, test ? *test : s->collision_box, false, found);
    if (found.empty()) return;
    // Partners deleted by an earlier report are skipped; the loop stops once the sprite itself is
    // gone.
    for (const Contact& c : found) {
        Sprite* p = c.partner != 0 ? sprite_from_handle(c.partner) : nullptr;
        if (c.partner != 0 && (p == nullptr || p->pending_delete)) continue;
        report(h, c, axis, nullptr);
        s = sprite_from_handle(h);
        if (s == nullptr || s->pending_delete) return;
    }
    // Each partner is resolved once a step: among three or more overlapping
    // sprites the first contact could otherwise alternate without end.
    std::vector<uint32_t> resolved;
    // Static rectangles all have partner 0, so at most one static contact is resolved per call.
    while (!found.empty() && std::find(resolved.begin(), resolved.end(), found.front().partner) == resolved.end()) {
        resolved.push_back(found.front().partner);
        resolve(h, found.front(), rx, ry, axis, false);
        s = sprite_from_handle(h);
        if (s == nullptr || s->pending_delete) return;
        // Resolution moved the sprite, so contacts are searched again from its current box and no
        // longer from the test rectangle.
        found.clear();
        current_contacts(*s, found);
    }
}

}  // namespace

Rect test_rect_at(const Sprite& s, int x, int y) {
    // The offset uses the truncated position: x 10.7 with target 15 gives dx 5.
    int dx = x - static_cast<int>(s.x), dy = y - static_cast<int>(s.y);
    const Rect& cb = s.collision_box;
    return {cb.left + dx, cb.top + dy, cb.right + dx, cb.bottom + dy};
}

void contacts_in(Sprite& s, const Rect& test, bool first_only, std::vector<Contact>& out) {
    CollisionGrid& g = world().grid;
    CellRange range = g.range(test);
    if (!range.valid()) return;
    const bool pixel = (s.options & kPixelCollision) != 0;
    // Only left and top are set: the drawn box's corner at the test position, completed with
    // box_width and box_height when masks are compared.
    const Rect s_box{test.left - (s.collision_box.left - s.drawn_box.left), test.top - (s.collision_box.top - s.drawn_box.top),
                     0, 0};
    for (int row = range.first_row; row <= range.last_row; ++row)
        for (int col = range.first_col; col <= range.last_col; ++col) {
            auto& cell = g.at(col, row);
            for (size_t i = 0; i < cell.size(); ++i) {
                const GridEntry& e = cell[i];
                // One test turns away most entries: a sprite entry holds a
                // copy of the sprite's box, so its record is read only on a
                // meeting, and a freed entry holds a box that meets nothing.
                if (!boxes_meet(e.rect, test) || e.free) continue;
                Contact c;
                if (e.sprite != nullptr) {
                    Sprite& p = *e.sprite;
                    if (&p == &s || (p.options & kInactive) || p.frozen || p.pending_delete || p.destroyed) continue;
                    // A partner found in several cells is counted once; in first-only mode the
                    // first find returns anyway.
                    if (!first_only && std::any_of(out.begin(), out.end(), [&](const Contact& k) { return k.partner == p.handle; }))
                        continue;
                    // The partner needs an id, and its hash must be in this sprite's collide list.
                    if (p.id.empty() || !collides_with(s, p.id_hash)) continue;
                    c.partner = p.handle;
                    if (!pixel || !(p.options & kPixelCollision)) {
                        Rect o = intersect(p.collision_box, test);
                        // Box mode takes the centre of the overlap relative to the partner's box:
                        // box left 100 and overlap 110..120 give c.x 15.
                        c.x = o.left - p.collision_box.left + o.width() / 2;
                        c.y = o.top - p.collision_box.top + o.height() / 2;
                    } else {
                        Rect box{s_box.left, s_box.top, s_box.left + s.box_width, s_box.top + s.box_height};
                        if (!masks_meet(s, box, p, c.x, c.y)) continue;
                    }
                } else {
                    // A static entry is matched by its id hash alone; the grid test has already
                    // checked its rectangle.
                    if (!collides_with(s, e.id_hash)) continue;
                    c.rect = e.rect;
                }
                out.push_back(c);
                if (first_only) return;
            }
        }
}

bool move_blocked(uint32_t h, int x, int y) {
    Sprite* s = sprite_from_handle(h);
    if (s == nullptr) return false;
    Rect test = test_rect_at(*s, x, y);
    // With keep-inside, going below the border's bottom blocks at once.
    if ((s->options & kKeepInside) && test.bottom > world().border.bottom) return true;
    std::vector<Contact> found;
    contacts_in(*s, test, false, found);
    if (found.empty()) {
        s->remembered.clear();
        return false;
    }
    std::vector<uint32_t> partners;
    for (const Contact& c : found) partners.push_back(c.partner);
    // A move is blocked only when the same partners, in the same order, are found twice in a row;
    // a new set is remembered and not blocked.
    if (partners == s->remembered) return true;
    s->remembered = std::move(partners);
    return false;
}

void handle_collisions(uint32_t h, int sx, int sy) {
    Sprite* s = sprite_from_handle(h);
    if (s == nullptr) return;
    if (s->options_high & kLineWalk) {
        int ex = static_cast<int>(s->x), ey = static_cast<int>(s->y);
        int dx = ex - sx, dy = ey - sy;
        // Walks pixel by pixel. From (0,0) to (4,2), n is 4 and the steps are (1,0), (2,1), (3,1),
        // (4,2); the 64-bit product avoids overflow, and n 0 skips the loop.
        int n = std::max(std::abs(dx), std::abs(dy));
        int px = sx, py = sy;
        for (int i = 1; i <= n; ++i) {
            int x = sx + static_cast<int>(static_cast<int64_t>(dx) * i / n);
            int y = sy + static_cast<int>(static_cast<int64_t>(dy) * i / n);
            std::vector<Contact> found;
            contacts_in(*s, test_rect_at(*s, x, y), true, found);
            if (!found.empty()) {
                // The sprite is placed at the first touching step, with the previous free step as
                // the restore position.
                s->x = x;
                s->y = y;
                compute_boxes(*s);
                resolve(h, found.front(), px, py, Axis::None, true);
                return;
            }
            px = x;
            py = y;
        }
        return;
    }
    if (s->options_high & kAxisByAxis) {
        const int ex = static_cast<int>(s->x), ey = static_cast<int>(s->y);
        // Horizontal test at the new x and old y, then vertical at the possibly restored x and the
        // new y; both restore to the start.
        if (ex != sx) {
            Rect test = test_rect_at(*s, ex, sy);
            report_and_resolve(h, &test, sx, sy, Axis::Horizontal);
            if ((s = sprite_from_handle(h)) == nullptr || s->pending_delete) return;
        }
        if (ey != sy) {
            Rect test = test_rect_at(*s, static_cast<int>(s->x), ey);
            report_and_resolve(h, &test, sx, sy, Axis::Vertical);
        }
        return;
    }
    report_and_resolve(h, nullptr, sx, sy, Axis::None);
}

// Fills the two buffers for a border edge without sending any message; returns 1 whenever the
// sprite exists.
int report_border(uint32_t h, const Rect& edge) {
    Sprite* s = sprite_from_handle(h);
    if (s == nullptr) return 0;
    Contact c;
    c.rect = edge;
    publish(describe(*s, nullptr, c, Axis::None));
    return 1;
}

void elastic_response(Sprite& s, Sprite* p, int axis, bool turn) {
    if (p != nullptr) {
        // Each sprite loses the other's friction fraction of its speed: friction 0.25 turns vx 8
        // into 6.
        if (!(s.options & kNoFriction)) {
            s.vx -= p->friction * s.vx;
            s.vy -= p->friction * s.vy;
        }
        if (!(p->options & kNoFriction)) {
            p->vx -= s.friction * p->vx;
            p->vy -= s.friction * p->vy;
        }
    }
    auto reflect = [&](Sprite& t) {
        if (!(t.options_high & kBounceMode)) {
            // Outside bounce mode the speed is scaled by elasticity + 1 before turning: elasticity
            // 0.5 turns vx 4 into 6, then -6.
            if (axis & 1) t.vx *= t.elasticity + 1;
            if (axis & 2) t.vy *= t.elasticity + 1;
        }
        if (!turn) return;
        if (axis & 1) t.vx = -t.vx;
        if (axis & 2) t.vy = -t.vy;
    };
    reflect(s);
    if (p != nullptr) reflect(*p);
}

void sprites_at(const Rect& area, bool point, bool displayed, std::vector<uint32_t>& out) {
    auto consider = [&](Sprite& s) {
        if (s.destroyed || s.pending_delete || (s.options & kInactive) || s.frozen) return;
        const Rect& b = s.drawn_box;
        // Point mode uses only the left and top of area.
        bool hit = point ? b.contains(area.left, area.top) : meets(b, area);
        if (!hit) return;
        // A pixel-collision sprite counts at a point only where its current frame's mask is set.
        if (point && (s.options & kPixelCollision)) {
            const FrameMask* m = frame_mask(s, s.frame);
            if (m == nullptr || !m->test(area.left - b.left, area.top - b.top)) return;
        }
        out.push_back(s.handle);
    };
    if (displayed) {
        for (Sprite* s : world().display)
            if (s->listed) consider(*s);
    } else {
        for (Sprite* s = world().head; s != nullptr; s = s->next)
            if (s->visible) consider(*s);
    }
}

}  // namespace zal::world
