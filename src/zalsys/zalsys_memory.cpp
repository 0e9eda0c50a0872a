// Memory from the runtime's low arena (so that a program can hold its
// address in 32 bits), and the last-error value.
#include <mutex>
#include <unordered_set>

#include "zalsys/zalsys.h"

namespace zal::sys {

namespace {

thread_local uint32_t t_last_error = 0;

// Only blocks made here may be freed here: any other arena block belongs to
// the runtime or to a variable of the program.
std::mutex g_lock;
std::unordered_set<void*> g_blocks;

void* allocate(uint64_t bytes) {
    if (bytes > UINT32_MAX) return nullptr;
    void* block = g_services->alloc(static_cast<size_t>(bytes));   // comes zeroed
    if (block) {
        std::lock_guard<std::mutex> guard(g_lock);
        g_blocks.insert(block);
    }
    return block;
}

bool made_here(void* block) {
    std::lock_guard<std::mutex> guard(g_lock);
    return g_blocks.count(block) != 0;
}

void* local_alloc(uint32_t, uint32_t bytes) { return allocate(bytes); }

// A block not made here is left alone and returned, as a failure.
void* local_free(void* block) {
    if (!block) return nullptr;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        if (g_blocks.erase(block) == 0) return block;
    }
    g_services->free(block);
    return nullptr;
}

uint32_t local_size(void* block) {
    if (!made_here(block)) return 0;
    long n = g_services->block_size(block);
    return n < 0 ? 0 : static_cast<uint32_t>(n);
}

void* c_alloc(uint32_t bytes) { return allocate(bytes); }
void* c_calloc(uint32_t count, uint32_t size) { return allocate(uint64_t(count) * size); }
void c_free(void* block) { local_free(block); }

uint32_t GetLastError() { return t_last_error; }
void SetLastError(uint32_t code) { t_last_error = code; }

}  // namespace

const Export* memory_exports() {
    static const Export list[] = {
        {"LocalAlloc", reinterpret_cast<void*>(local_alloc)},
        {"LocalFree", reinterpret_cast<void*>(local_free)},
        {"LocalSize", reinterpret_cast<void*>(local_size)},
        {"malloc", reinterpret_cast<void*>(c_alloc)},
        {"calloc", reinterpret_cast<void*>(c_calloc)},
        {"free", reinterpret_cast<void*>(c_free)},
        {"GetLastError", reinterpret_cast<void*>(GetLastError)},
        {"SetLastError", reinterpret_cast<void*>(SetLastError)},
        {nullptr, nullptr},
    };
    return list;
}

}  // namespace zal::sys
