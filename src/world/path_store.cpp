/*
 * Keeps paths in a map from handle to record, plus an order vector, and each handle is the arena
 * address of an 8-byte token allocated for it. advance_paths takes one step per call: a path
 * without a route searches one from the sprite's current position; otherwise the sprite jumps to
 * the next route point, and the path ends when its points run out. Searches avoid the drawn boxes
 * of the sprites the moving sprite collides with. A path whose sprite is gone or pending deletion
 * is removed by advance_paths or, through drop_orphans, by render_paths.
 */
#include "world/path_store.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "game/game_context.h"
#include "game/primitives.h"
#include "platform/arena.h"
#include "world/boxes.h"
#include "world/display_list.h"
#include "world/sprite_store.h"
#include "world/world_state.h"

namespace zal::world {

namespace {

// The token is allocated only for its address, which becomes the handle.
constexpr size_t kTokenBytes = 8;

struct PathList {
    std::unordered_map<uint32_t, std::unique_ptr<Path>> records;
    std::vector<uint32_t> order;
};

PathList& paths() {
    static PathList p;
    return p;
}

// A path whose sprite is gone ends without touching the sprite.
Sprite* live_sprite(const Path& p) {
    Sprite* s = sprite_from_handle(p.sprite);
    // A sprite pending deletion counts as gone.
    return s != nullptr && !s->pending_delete ? s : nullptr;
}

void drop_orphans() {
    // Iterates a copy, because path_remove edits the order vector.
    for (uint32_t h : path_handles()) {
        Path* p = path_from_handle(h);
        if (p != nullptr && live_sprite(*p) == nullptr) path_remove(h);
    }
}

// The sprites S collides with, as a query by rectangle over visible sprites finds them.
SearchArea area_for(const Sprite& s) {
    SearchArea a;
    a.width = s.drawn_box.width();
    a.height = s.drawn_box.height();
    if (s.collide_hashes.empty()) return a;
    // A blocker must be visible, not destroyed or pending deletion, not inactive or frozen, carry
    // a nonempty id, and have its id hash among the mover's collide hashes.
    for (const Sprite* o = world().head; o != nullptr; o = o->next) {
        if (o == &s || !o->visible || o->destroyed || o->pending_delete || (o->options & kInactive) || o->frozen)
            continue;
        if (o->id.empty() ||
            std::find(s.collide_hashes.begin(), s.collide_hashes.end(), o->id_hash) == s.collide_hashes.end())
            continue;
        a.blockers.push_back(o->drawn_box);
    }
    return a;
}

void advance(Path& p, Sprite& s) {
    // The search starts from the truncated position; a failed search leaves has_route false, so
    // the next call searches again.
    if (!p.has_route) {
        p.start_x = static_cast<int>(s.x);
        p.start_y = static_cast<int>(s.y);
        p.has_route = find_route(p.start_x, p.start_y, p.target_x, p.target_y, p.step, p.directions, area_for(s),
                                 p.route);
        p.next_point = 0;
        return;
    }
    // While has_route holds, next_point stays below route.size(), because the path is removed on
    // reaching the end; point 0 is the start itself.
    const RoutePoint pt = p.route[p.next_point];
    // A blocker standing on the next point drops the route, and the next call searches anew.
    if (area_for(s).blocked(pt.x, pt.y)) {
        p.discard_route();
        return;
    }
    s.x = pt.x;
    s.y = pt.y;
    // After the move the boxes are recomputed and the display list is told of the change.
    compute_boxes(s);
    note_display_change(s);
    // Removing the path destroys p, so nothing touches it afterwards.
    if (++p.next_point >= p.route.size()) path_remove(p.handle);
}

}  // namespace

Path* path_from_handle(uint32_t handle) {
    auto& r = paths().records;
    auto it = r.find(handle);
    return it == r.end() ? nullptr : it->second.get();
}

Path* path_from_number(double handle) {
    // NaN fails both comparisons and is rejected; fractions truncate, so 5.7 looks up handle 5.
    if (!(handle >= 1 && handle <= 4294967295.0)) return nullptr;
    return path_from_handle(static_cast<uint32_t>(handle));
}

Path* path_of_sprite(uint32_t sprite) {
    // Linear scan in list order; the first path of the sprite wins.
    for (uint32_t h : paths().order) {
        Path* p = path_from_handle(h);
        if (p->sprite == sprite) return p;
    }
    return nullptr;
}

Path* path_create(uint32_t sprite) {
    // An allocation failure creates no path and returns null.
    void* token = arena::alloc(nullptr, kTokenBytes);
    if (token == nullptr) return nullptr;
    auto record = std::make_unique<Path>();
    Path* p = record.get();
    p->handle = arena::address_of(token);
    p->sprite = sprite;
    PathList& list = paths();
    list.records[p->handle] = std::move(record);
    // For example, order [A] becomes [A, B] after B, and [A, C, B] after C.
    list.order.insert(list.order.empty() ? list.order.begin() : list.order.begin() + 1, p->handle);
    return p;
}

void path_remove(uint32_t handle) {
    PathList& list = paths();
    auto it = list.records.find(handle);
    // An unknown handle does nothing.
    if (it == list.records.end()) return;
    list.records.erase(it);
    list.order.erase(std::find(list.order.begin(), list.order.end(), handle));
    arena::free(arena::pointer_from(handle));
}

void clear_paths() {
    for (uint32_t h : path_handles()) path_remove(h);
}

std::vector<uint32_t> path_handles() { return paths().order; }

void advance_paths() {
    // Iterates a copy; the null check skips handles removed earlier in this loop.
    for (uint32_t h : path_handles()) {
        Path* p = path_from_handle(h);
        if (p == nullptr) continue;
        Sprite* s = live_sprite(*p);
        if (s == nullptr) path_remove(h);
        else advance(*p, *s);
    }
}

void render_paths() {
    // Orphans are dropped first, so each handle in the loop below finds a record.
    drop_orphans();
    game::GameContext& g = game::game();
    if (g.target.target == nullptr) return;
    for (uint32_t h : path_handles()) {
        const Path* p = path_from_handle(h);
        const Sprite* s = live_sprite(*p);
        if (s == nullptr || !p->has_route) continue;
        int x = static_cast<int>(s->x), y = static_cast<int>(s->y);
        // Draws a polyline from the sprite's current position through the remaining points, with
        // no origin shift.
        for (size_t i = p->next_point; i < p->route.size(); ++i) {
            game::line(g.target, x, y, p->route[i].x, p->route[i].y, 0xFFFF);
            x = p->route[i].x;
            y = p->route[i].y;
        }
    }
}

}  // namespace zal::world
