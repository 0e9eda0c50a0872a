/*
 * Records live arena blocks in a map keyed by block address. Each record carries a creation
 * counter, so reports list blocks oldest first. Once start_memory_tracking installs the observer,
 * the arena reports each allocation, free and heap teardown. Allocations are charged to the file
 * and line of the node the machine is running. track_block and untrack_block fill and empty the
 * same map directly.
 */
#include "debug/memory_tracker.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <unordered_map>
#include "debug/source_position.h"
#include "lib/group_separators.h"
#include "platform/arena.h"
#include "platform/arena_observer.h"
#include "registry/registry.h"
#include "vm/machine.h"

namespace zal {

namespace {

struct Tracked {
    MemoryRecord record;
    uint64_t order;
};

// Programs may run on several threads; the records are the process's.
std::mutex g_lock;
std::unordered_map<void*, Tracked> g_live;
uint64_t g_next_order = 0;
// Set while the tracker itself works, so that a name lookup that allocates
// is not recorded.
thread_local bool t_busy = false;

void on_allocated(void* block, size_t size) {
    // Allocations made while no node or application is current are never recorded.
    if (t_busy || !vm.node || !vm.app) return;
    t_busy = true;
    track_block(node_file_text(vm.app, vm.node).c_str(), vm.node->line, block, static_cast<uint32_t>(size));
    t_busy = false;
}

void on_freed(void* block) {
    if (t_busy) return;
    untrack_block(block);
}

void on_heap_destroyed(arena::Heap* heap) {
    std::lock_guard<std::mutex> hold(g_lock);
    for (auto it = g_live.begin(); it != g_live.end();) {
        // Blocks of a destroyed heap go without individual frees, so their records are dropped
        // here by heap.
        if (arena::heap_of(it->first) == heap) it = g_live.erase(it);
        else ++it;
    }
}

const arena::AllocationObserver kObserver{on_allocated, on_freed, on_heap_destroyed};

}  // namespace

void start_memory_tracking() { arena::g_observer = &kObserver; }
void stop_memory_tracking() { arena::g_observer = nullptr; }

void track_block(const char* file, uint32_t line, void* block, uint32_t size) {
    if (!block) return;
    // A zero size is read from the arena, and a negative block size becomes 0.
    if (size == 0) size = static_cast<uint32_t>(std::max<long>(arena::block_size(block), 0));
    std::string name = file ? file : "";
    uint32_t hash = name_hash_upper(name);
    std::lock_guard<std::mutex> hold(g_lock);
    // Tracking a block already present replaces its record and gives it a new, later order.
    g_live[block] = {{std::move(name), hash, "", line, block, size}, g_next_order++};
}

void untrack_block(void* block) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_live.erase(block);
}

std::vector<MemoryRecord> memory_records() {
    // Sorting by the counter rather than the hash map gives oldest first; records are copied out
    // while the lock is held.
    std::map<uint64_t, const MemoryRecord*> ordered;
    std::lock_guard<std::mutex> hold(g_lock);
    for (const auto& [block, tracked] : g_live) ordered.emplace(tracked.order, &tracked.record);
    std::vector<MemoryRecord> out;
    for (const auto& [order, record] : ordered) out.push_back(*record);
    return out;
}

void clear_memory_records() {
    std::lock_guard<std::mutex> hold(g_lock);
    g_live.clear();
}

std::string memory_report(const std::string& date_line) {
    std::string out = date_line + "\n";
    uint64_t sizes = 0;
    char address[32];
    for (const MemoryRecord& r : memory_records()) {
        std::snprintf(address, sizeof address, "0x%x", arena::address_of(r.block));
        out += r.file + "\t" + r.procedure + "\t" + std::to_string(r.line) + "\t" + address + "\t" +
               with_group_separators(std::to_string(r.size)) + "\n";
        sizes += r.size;
    }
    // The totals row leaves the procedure, line and address columns empty.
    out += "totals\t\t\t\t" + with_group_separators(std::to_string(sizes)) + "\n";
    return out;
}

}  // namespace zal
