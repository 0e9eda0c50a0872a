/*
 * Keeps every particle in one static store: a LiveSet of records and a doubly linked list whose
 * head is the newest. Removal flags and retires a record at once. flush_graveyard later unlinks
 * each record the set releases, which happens only once no ParticleWalk is alive.
 */
#include "world/particle_store.h"

#include "platform/numtext.h"
#include "world/live_set.h"
#include "world/sprite_store.h"

namespace zal::world {

namespace {

struct ParticleStore {
    LiveSet<Particle> records;   // live and removed-not-freed
    Particle* head = nullptr;
};

ParticleStore& store() {
    static ParticleStore s;
    return s;
}

void flush_graveyard() {
    ParticleStore& st = store();
    // Runs for each record the set releases, joining its neighbours and moving head on when the
    // first record goes.
    st.records.flush([&](Particle* p) {
        if (p->previous) p->previous->next = p->next;
        else st.head = p->next;
        if (p->next) p->next->previous = p->previous;
    });
}

}  // namespace

ParticleWalk::ParticleWalk() { store().records.enter_walk(); }
ParticleWalk::~ParticleWalk() {
    store().records.leave_walk();
    // Leaving the walk first lets the flush run when the last guard ends.
    flush_graveyard();
}

Particle* particle_create() {
    ParticleStore& st = store();
    Particle* p = st.records.create();
    if (p == nullptr) return nullptr;
    p->next = st.head;
    if (st.head) st.head->previous = p;
    st.head = p;
    return p;
}

Particle* particle_from_handle(uint32_t handle) {
    Particle* p = store().records.find(handle);
    // Removed records stay findable in the set until flushed, so they are filtered here.
    if (p == nullptr || p->removed) return nullptr;
    // A particle goes with its sprite.
    if (sprite_from_handle(p->sprite) == nullptr) return nullptr;
    return p;
}

Particle* particle_from_number(double handle) { return particle_from_handle(to_uint32(handle)); }

Particle* particle_head() { return store().head; }

void particle_remove(Particle* p) {
    if (p == nullptr || p->removed) return;
    p->removed = true;
    p->removal = true;
    // Sprite and ownership are read before the record is retired.
    const uint32_t sprite = p->sprite;
    const bool owns = (p->options & kParticleOwnsSprite) != 0;
    store().records.retire(p);
    if (owns && sprite != 0 && sprite_from_handle(sprite) != nullptr) {
        // Destroying the sprite may call into ZAL code: keep the record.
        ParticleWalk walk;
        sprite_delete_later(sprite);
        drain_pending();
    }
    // With no walk running the record is unlinked and freed here; inside a walk it waits for the
    // last guard.
    flush_graveyard();
}

void particle_remove_all() {
    // The guard keeps each removed record linked, so p->next is still usable after
    // particle_remove.
    ParticleWalk walk;
    for (Particle* p = store().head; p != nullptr; p = p->next) particle_remove(p);
}

}  // namespace zal::world
