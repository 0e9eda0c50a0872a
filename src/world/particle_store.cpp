#include "world/particle_store.h"

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/arena.h"
#include "platform/numtext.h"
#include "world/sprite_store.h"

namespace zal::world {

namespace {

constexpr size_t kTokenBytes = 8;

struct ParticleStore {
    std::unordered_map<uint32_t, std::unique_ptr<Particle>> records;   // live and removed-not-freed
    std::vector<Particle*> graveyard;
    Particle* head = nullptr;
    int walk_depth = 0;
};

ParticleStore& store() {
    static ParticleStore s;
    return s;
}

void flush_graveyard() {
    ParticleStore& st = store();
    if (st.walk_depth > 0 || st.graveyard.empty()) return;
    std::vector<Particle*> dead;
    dead.swap(st.graveyard);
    for (Particle* p : dead) {
        if (p->previous) p->previous->next = p->next;
        else st.head = p->next;
        if (p->next) p->next->previous = p->previous;
        uint32_t handle = p->handle;
        arena::free(arena::pointer_from(handle));
        st.records.erase(handle);
    }
}

}  // namespace

ParticleWalk::ParticleWalk() { ++store().walk_depth; }
ParticleWalk::~ParticleWalk() {
    if (--store().walk_depth == 0) flush_graveyard();
}

Particle* particle_create() {
    void* token = arena::alloc(nullptr, kTokenBytes);
    if (token == nullptr) return nullptr;
    auto record = std::make_unique<Particle>();
    Particle* p = record.get();
    p->handle = arena::address_of(token);
    ParticleStore& st = store();
    p->next = st.head;
    if (st.head) st.head->previous = p;
    st.head = p;
    st.records[p->handle] = std::move(record);
    return p;
}

Particle* particle_from_handle(uint32_t handle) {
    if (handle == 0) return nullptr;
    auto& records = store().records;
    auto it = records.find(handle);
    if (it == records.end() || it->second->removed) return nullptr;
    // A particle goes with its sprite.
    if (sprite_from_handle(it->second->sprite) == nullptr) return nullptr;
    return it->second.get();
}

Particle* particle_from_number(double handle) { return particle_from_handle(to_uint32(handle)); }

Particle* particle_head() { return store().head; }

void particle_remove(Particle* p) {
    if (p == nullptr || p->removed) return;
    p->removed = true;
    p->removal = true;
    const uint32_t sprite = p->sprite;
    const bool owns = (p->options & kParticleOwnsSprite) != 0;
    store().graveyard.push_back(p);
    if (owns && sprite != 0 && sprite_from_handle(sprite) != nullptr) {
        // Destroying the sprite may call into ZAL code: keep the record.
        ParticleWalk walk;
        sprite_delete_later(sprite);
        drain_pending();
    }
    flush_graveyard();
}

void particle_remove_all() {
    ParticleWalk walk;
    for (Particle* p = store().head; p != nullptr; p = p->next) particle_remove(p);
}

}  // namespace zal::world
