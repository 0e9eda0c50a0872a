/*
 * Keeps one process-wide table of defines whose slots are found by the hash of the upper-cased
 * name. A name whose hash matches a live entry overwrites that slot. Otherwise set_define takes a
 * freed slot or appends one. Removing empties a slot and trims empty slots off the end, so the
 * free list can hold indexes past it. Entries not marked persistent live until
 * release_load_defines.
 */
#include "compiler/defines.h"
#include <unordered_map>
#include <vector>
#include "registry/registry.h"
#include "platform/text.h"

namespace zal {

namespace {
struct DefineTable {
    std::vector<Define> slots;
    std::unordered_map<uint32_t, size_t> by_hash;   // one live entry per hash
    std::vector<size_t> free_slots;                  // may hold indexes past the end
};
DefineTable& table() {
    static DefineTable t;
    return t;
}
}  // namespace

void set_define(std::string_view name, std::string_view value, bool persistent) {
    DefineTable& t = table();
    std::string upper = upper_ascii(name);
    uint32_t hash = name_hash(upper);
    auto found = t.by_hash.find(hash);
    size_t slot;
    if (found != t.by_hash.end()) {
        slot = found->second;
    } else {
        slot = t.slots.size();
        // Free entries that lie past the end or were refilled are discarded until a usable empty
        // slot turns up.
        while (!t.free_slots.empty()) {
            size_t candidate = t.free_slots.back();
            t.free_slots.pop_back();
            if (candidate < t.slots.size() && t.slots[candidate].name.empty()) {
                slot = candidate;
                break;
            }
        }
        if (slot == t.slots.size()) t.slots.emplace_back();
        t.by_hash[hash] = slot;
    }
    Define& d = t.slots[slot];
    d.name = std::move(upper);
    d.hash = hash;
    d.value = std::string(value);
    d.persistent = persistent;
}

const Define* find_define(uint32_t hash) {
    DefineTable& t = table();
    auto found = t.by_hash.find(hash);
    return found == t.by_hash.end() ? nullptr : &t.slots[found->second];
}

static void release_slot(DefineTable& t, size_t slot) {
    t.by_hash.erase(t.slots[slot].hash);
    t.slots[slot] = Define{};
    t.free_slots.push_back(slot);
    while (!t.slots.empty() && t.slots.back().name.empty()) t.slots.pop_back();
}

void remove_define(uint32_t hash) {
    DefineTable& t = table();
    auto found = t.by_hash.find(hash);
    if (found != t.by_hash.end()) release_slot(t, found->second);
}

void release_load_defines() {
    DefineTable& t = table();
    // Walks down from the end, checking i each time, because release_slot can shrink slots below i
    // by popping empty tail slots.
    for (size_t i = t.slots.size(); i-- > 0;)
        if (i < t.slots.size() && !t.slots[i].name.empty() && !t.slots[i].persistent) release_slot(t, i);
}

size_t define_slot_count() { return table().slots.size(); }
const Define& define_slot(size_t index) { return table().slots[index]; }

}  // namespace zal
