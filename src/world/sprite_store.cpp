/*
 * Keeps every sprite record in a LiveSet and threads each new one onto the world's creation-order
 * list through head, tail, previous and next. Destruction runs inside a WalkGuard: child sprites
 * first, then the destroying callback, then the record is detached from the grid, the display list
 * and its events, marked destroyed and retired. A retired record stays on the creation-order list
 * and stays allocated until flush_graveyard finds no walk running. At that point the display list
 * is compacted, and each retired record is unlinked and freed. Because of this, a code path that
 * walks the list must skip records whose destroyed flag is set.
 */
#include "world/sprite_store.h"

#include <algorithm>

#include "platform/numtext.h"
#include "ui/event_list.h"
#include "world/callbacks.h"
#include "world/collision_grid.h"
#include "world/display_list.h"
#include "world/live_set.h"
#include "world/world_state.h"

namespace zal::world {

namespace {

// records holds both live and retired-but-unfreed records, so it can be larger than live.
struct Store {
    LiveSet<Sprite> records;   // live and destroyed-not-freed
    // Raised in sprite_create and lowered in sprite_destroy, so it never counts a destroyed record
    // still waiting to be freed.
    int live = 0;
};

// A function-local static, built on first use.
Store& store() {
    static Store s;
    return s;
}

// Passed to records.flush as its callback, so it runs once for each retired record as that record
// is freed. When the record is at an end of the list, head or tail moves to its neighbour.
void unlink(Sprite* s) {
    WorldState& w = world();
    if (s->previous) s->previous->next = s->next;
    else w.head = s->next;
    if (s->next) s->next->previous = s->previous;
    else w.tail = s->previous;
    s->next = s->previous = nullptr;
}

// Frees destroyed records once no walk can reach them.
void flush_graveyard() {
    LiveSet<Sprite>& records = store().records;
    // Returning while a walk is running keeps retired records allocated, so a walker stepping
    // through next or previous never lands on freed memory.
    if (records.walking() || !records.has_retired()) return;
    // Compaction happens before any record is freed.
    display_compact();
    records.flush(unlink);
}

}  // namespace

WorldState& world() {
    static WorldState w;
    return w;
}

// Every constructor call must be matched by the destructor, which leaves the walk and then tries a
// flush.
WalkGuard::WalkGuard() { store().records.enter_walk(); }
WalkGuard::~WalkGuard() {
    store().records.leave_walk();
    flush_graveyard();
}

Sprite* sprite_create() {
    Sprite* s = store().records.create();
    if (s == nullptr) return nullptr;
    WorldState& w = world();
    // For example, a tail with serial 7 gives the new sprite serial 8, and an empty list gives 1.
    // A destroyed tail that is not yet freed still counts, because it stays linked.
    s->serial = w.tail != nullptr ? w.tail->serial + 1 : 1;
    s->previous = w.tail;
    if (w.tail) w.tail->next = s;
    else w.head = s;
    w.tail = s;
    // Each new sprite starts with exactly one empty frame.
    s->frames.assign(1, Rect{});
    ++store().live;
    return s;
}

Sprite* sprite_from_handle(uint32_t handle) {
    Sprite* s = store().records.find(handle);
    // find also returns retired records; this check hides them, whereas sprite_record does not.
    return s != nullptr && !s->destroyed ? s : nullptr;
}

Sprite* sprite_record(uint32_t handle) { return store().records.find(handle); }

Sprite* sprite_from_number(double handle) { return sprite_from_handle(to_uint32(handle)); }

int live_sprite_count() { return store().live; }

void sprite_destroy(uint32_t handle) {
    Sprite* s = sprite_from_handle(handle);
    // The dying flag stops re-entry: a child loop or a callback that destroys this same handle
    // again returns here.
    if (s == nullptr || s->dying) return;
    s->dying = true;
    {
        WalkGuard guard;
        // Children first, from the newest.
        std::vector<uint32_t> children;
        // Scanning is skipped entirely when the counter says no sprite has a parent.
        if (world().sprites_with_parent > 0)
            for (Sprite* c = world().tail; c != nullptr; c = c->previous)
                if (!c->destroyed && c->parent == handle) children.push_back(c->handle);
        // Handles are gathered before any destruction because each destruction runs callbacks. The
        // walk goes from the tail, so the newest children go first.
        for (uint32_t c : children) sprite_destroy(c);
        // The callback runs while the guard still lives, so anything it destroys stays allocated
        // until the guard ends.
        call_sprite(handle, kDestroying, 0, 0);
    }
    // After the callback and the guard's flush, the handle is looked up again. If it no longer
    // finds a live sprite, nothing more is done.
    s = sprite_from_handle(handle);
    if (s == nullptr) return;
    grid_remove_sprite(*s);
    display_remove(*s);
    // The surface is released only when the sprite owns it or carries the kDestroySurface option.
    if (s->owns_surface || (s->options & kDestroySurface)) game::surface_release(s->live_surface());
    s->surface = nullptr;
    s->surface_handle = 0;
    s->masks.clear();
    s->children.clear();
    s->timers.clear();
    s->destroyed = true;
    // Keeps the counter used by the child scan in step with the parents still alive.
    if (s->parent != 0) --world().sprites_with_parent;
    if (world().stylus_holder == handle) world().stylus_holder = 0;
    clear_events(handle);
    --store().live;
    // Retiring and then flushing frees the record immediately when no walk is running; otherwise
    // it stays marked until the last walk ends.
    store().records.retire(s);
    flush_graveyard();
}

// The pending_delete flag keeps a handle from being queued twice. The sprite leaves the grid at
// once but stays live until drain_pending.
void sprite_delete_later(uint32_t handle) {
    Sprite* s = sprite_from_handle(handle);
    if (s == nullptr || s->pending_delete) return;
    s->pending_delete = true;
    grid_remove_sprite(*s);
    world().pending.push_back(handle);
}

void drain_pending() {
    WorldState& w = world();
    WalkGuard guard;
    // Each round swaps the queue out, so handles queued by destruction callbacks are taken up in
    // the next round. Handles that are already destroyed find nothing and are skipped.
    while (!w.pending.empty()) {
        std::vector<uint32_t> list;
        list.swap(w.pending);
        for (uint32_t h : list) sprite_destroy(h);
    }
}

void clear_all_sprites() {
    WorldState& w = world();
    WalkGuard guard;
    w.display.clear();
    // The listed flag is reset on every record on the list, including destroyed ones not yet
    // freed.
    for (Sprite* s = w.head; s != nullptr; s = s->next) s->listed = false;
    std::vector<uint32_t> all;
    // Newest first, collected before destroying so callbacks cannot disturb the walk.
    for (Sprite* s = w.tail; s != nullptr; s = s->previous)
        if (!s->destroyed) all.push_back(s->handle);
    for (uint32_t h : all) sprite_destroy(h);
    // The queue is dropped because every sprite on it has just been destroyed.
    w.pending.clear();
    w.display.clear();
}

}  // namespace zal::world
