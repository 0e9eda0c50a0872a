#include "world/sprite_store.h"

#include <algorithm>
#include <unordered_map>

#include "platform/arena.h"
#include "platform/numtext.h"
#include "ui/event_list.h"
#include "world/callbacks.h"
#include "world/collision_grid.h"
#include "world/display_list.h"
#include "world/world_state.h"

namespace zal::world {

namespace {

constexpr size_t kTokenBytes = 8;

struct Store {
    std::unordered_map<uint32_t, std::unique_ptr<Sprite>> records;   // live and destroyed-not-freed
    std::vector<Sprite*> graveyard;
    int walk_depth = 0;
    int live = 0;
};

Store& store() {
    static Store s;
    return s;
}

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
    Store& st = store();
    if (st.walk_depth > 0 || st.graveyard.empty()) return;
    display_compact();
    std::vector<Sprite*> dead;
    dead.swap(st.graveyard);
    for (Sprite* s : dead) {
        unlink(s);
        uint32_t handle = s->handle;
        arena::free(arena::pointer_from(handle));
        st.records.erase(handle);
    }
}

}  // namespace

WorldState& world() {
    static WorldState w;
    return w;
}

WalkGuard::WalkGuard() { ++store().walk_depth; }
WalkGuard::~WalkGuard() {
    if (--store().walk_depth == 0) flush_graveyard();
}

Sprite* sprite_create() {
    void* token = arena::alloc(nullptr, kTokenBytes);
    if (token == nullptr) return nullptr;
    auto record = std::make_unique<Sprite>();
    Sprite* s = record.get();
    s->handle = arena::address_of(token);
    WorldState& w = world();
    s->serial = w.tail != nullptr ? w.tail->serial + 1 : 1;
    s->previous = w.tail;
    if (w.tail) w.tail->next = s;
    else w.head = s;
    w.tail = s;
    s->frames.assign(1, Rect{});
    store().records[s->handle] = std::move(record);
    ++store().live;
    return s;
}

Sprite* sprite_from_handle(uint32_t handle) {
    if (handle == 0) return nullptr;
    auto& records = store().records;
    auto it = records.find(handle);
    if (it == records.end() || it->second->destroyed) return nullptr;
    return it->second.get();
}

Sprite* sprite_record(uint32_t handle) {
    auto& records = store().records;
    auto it = records.find(handle);
    return it == records.end() ? nullptr : it->second.get();
}

Sprite* sprite_from_number(double handle) { return sprite_from_handle(to_uint32(handle)); }

int live_sprite_count() { return store().live; }

void sprite_destroy(uint32_t handle) {
    Sprite* s = sprite_from_handle(handle);
    if (s == nullptr || s->dying) return;
    s->dying = true;
    {
        WalkGuard guard;
        // Children first, from the newest.
        std::vector<uint32_t> children;
        if (world().sprites_with_parent > 0)
            for (Sprite* c = world().tail; c != nullptr; c = c->previous)
                if (!c->destroyed && c->parent == handle) children.push_back(c->handle);
        for (uint32_t c : children) sprite_destroy(c);
        call_sprite(handle, kDestroying, 0, 0);
    }
    s = sprite_from_handle(handle);
    if (s == nullptr) return;
    grid_remove_sprite(*s);
    display_remove(*s);
    if (s->owns_surface || (s->options & kDestroySurface)) game::surface_release(s->live_surface());
    s->surface = nullptr;
    s->surface_handle = 0;
    s->masks.clear();
    s->children.clear();
    s->timers.clear();
    s->destroyed = true;
    if (s->parent != 0) --world().sprites_with_parent;
    if (world().stylus_holder == handle) world().stylus_holder = 0;
    clear_events(handle);
    --store().live;
    store().graveyard.push_back(s);
    flush_graveyard();
}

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
    for (Sprite* s = w.head; s != nullptr; s = s->next) s->listed = false;
    std::vector<uint32_t> all;
    for (Sprite* s = w.tail; s != nullptr; s = s->previous)
        if (!s->destroyed) all.push_back(s->handle);
    for (uint32_t h : all) sprite_destroy(h);
    w.pending.clear();
    w.display.clear();
}

}  // namespace zal::world
