// The live set of a kind of engine record (sprites, particles): each record
// is named by a handle, the arena address of a small token block, and is
// found again only through this set, so a made-up, freed or foreign handle
// finds nothing. A retired record stays allocated while a walk runs (a walk
// that called into ZAL code steps on from it) and is freed at the next safe
// point, when the last walk ends.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/arena.h"

namespace zal::world {

template <class Record>
class LiveSet {
public:
    LiveSet() = default;
    LiveSet(const LiveSet&) = delete;
    LiveSet& operator=(const LiveSet&) = delete;
    ~LiveSet() {
        for (const Slot& s : slots_)
            if (s.handle != 0) delete s.record;
    }

    // A value-initialised record with a fresh handle, or null when the
    // arena is full.
    Record* create() {
        void* token = arena::alloc(nullptr, kTokenBytes);
        if (token == nullptr) return nullptr;
        Record* r = new Record();
        r->handle = arena::address_of(token);
        insert(r->handle, r);
        return r;
    }

    // The record of a handle, retired or not, as long as it is not freed.
    Record* find(uint32_t handle) const {
        if (handle == 0 || slots_.empty()) return nullptr;
        for (size_t i = home(handle);; i = (i + 1) & mask_) {
            const Slot& s = slots_[i];
            if (s.handle == handle) return s.record;
            if (s.handle == 0) return nullptr;
        }
    }

    // Queues a record to be freed at the next safe point.
    void retire(Record* r) { retired_.push_back(r); }

    // Walks nest; records retired during one are freed after the outermost.
    void enter_walk() { ++walk_depth_; }
    void leave_walk() { --walk_depth_; }
    bool walking() const { return walk_depth_ > 0; }
    bool has_retired() const { return !retired_.empty(); }

    // Outside every walk, frees the retired records, calling unlink(record)
    // on each first.
    template <class Unlink>
    void flush(Unlink unlink) {
        if (walk_depth_ > 0 || retired_.empty()) return;
        std::vector<Record*> dead;
        dead.swap(retired_);
        for (Record* r : dead) {
            unlink(r);
            const uint32_t handle = r->handle;
            erase(handle);
            arena::free(arena::pointer_from(handle));
            delete r;
        }
    }

private:
    static constexpr size_t kTokenBytes = 8;

    // Open addressing with linear probing; handle 0 marks an empty slot.
    struct Slot {
        uint32_t handle = 0;
        Record* record = nullptr;
    };

    // Tokens made one after another lie close together in the arena and
    // land in neighbouring slots, so a walk in creation order stays in cache.
    size_t home(uint32_t handle) const { return ((handle >> 4) ^ (handle >> 20)) & mask_; }

    void insert(uint32_t handle, Record* r) {
        if ((count_ + 1) * 2 > slots_.size()) grow();
        size_t i = home(handle);
        while (slots_[i].handle != 0) i = (i + 1) & mask_;
        slots_[i] = {handle, r};
        ++count_;
    }

    void grow() {
        std::vector<Slot> old;
        old.swap(slots_);
        slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
        mask_ = slots_.size() - 1;
        for (const Slot& s : old)
            if (s.handle != 0) {
                size_t i = home(s.handle);
                while (slots_[i].handle != 0) i = (i + 1) & mask_;
                slots_[i] = s;
            }
    }

    // Backward-shift deletion keeps every probe chain unbroken.
    void erase(uint32_t handle) {
        if (slots_.empty()) return;
        size_t i = home(handle);
        while (slots_[i].handle != handle) {
            if (slots_[i].handle == 0) return;
            i = (i + 1) & mask_;
        }
        for (size_t j = (i + 1) & mask_;; j = (j + 1) & mask_) {
            if (slots_[j].handle == 0) break;
            const size_t h = home(slots_[j].handle);
            // Move j back to i when i lies cyclically in [h, j).
            if (((j - h) & mask_) >= ((j - i) & mask_)) {
                slots_[i] = slots_[j];
                i = j;
            }
        }
        slots_[i] = Slot{};
        --count_;
    }

    std::vector<Slot> slots_;
    size_t mask_ = 0;
    size_t count_ = 0;
    std::vector<Record*> retired_;
    int walk_depth_ = 0;
};

}  // namespace zal::world
