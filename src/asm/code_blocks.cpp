// The table of live code blocks.
#include "asm/code_blocks.h"

#include <cstring>
#include <map>
#include <memory>

#include "platform/arena.h"

namespace zal::armasm {

namespace {

// Upper bound on a block's size, 64 MiB.
constexpr size_t kMaxCodeBytes = size_t(64) << 20;

// Blocks keyed by their code handle, the aligned start address; the map owns them.
std::map<uint32_t, std::unique_ptr<CodeBlock>> g_blocks;
uint64_t g_generation = 1;

}  // namespace

CodeBlock* create_code_block(size_t size) {
    if (size == 0 || size > kMaxCodeBytes) return nullptr;
    // Rounded up to whole pages: 5000 bytes give 8192.
    size_t pages = (size + kPageBytes - 1) / kPageBytes * kPageBytes;
    // One page more than the rounded size lets the start move up to a page boundary and still keep
    // all the rounded pages inside the allocation.
    void* allocation = arena::alloc(arena::process_heap(), pages + kPageBytes);
    if (!allocation) return nullptr;
    uintptr_t start = (reinterpret_cast<uintptr_t>(allocation) + kPageBytes - 1) & ~uintptr_t(kPageBytes - 1);
    auto block = std::make_unique<CodeBlock>();
    block->allocation = allocation;
    block->start = static_cast<uint32_t>(start);
    block->size = static_cast<uint32_t>(size);
    block->page_bytes = static_cast<uint32_t>(pages);
    CodeBlock* raw = block.get();
    g_blocks[raw->start] = std::move(block);
    return raw;
}

CodeBlock* find_code_block(uint32_t handle) {
    auto it = g_blocks.find(handle);
    return it == g_blocks.end() ? nullptr : it->second.get();
}

bool free_code_block(uint32_t handle) {
    auto it = g_blocks.find(handle);
    if (it == g_blocks.end()) return false;
    CodeBlock* block = it->second.get();
    for (void* p : block->kept) arena::free(p);
    arena::free(block->allocation);
    // Only freeing an executable block changes what the emulator protects, so only then does the
    // generation move.
    if (block->executable) ++g_generation;
    g_blocks.erase(it);
    return true;
}

void make_executable(CodeBlock* block) {
    block->executable = true;
    // Bumped on every call, even for a block that is already executable.
    ++g_generation;
}

uint32_t keep_text(CodeBlock* block, const std::string& text) {
    // Equal texts share one copy per block.
    auto it = block->texts.find(text);
    if (it != block->texts.end()) return it->second;
    char* copy = static_cast<char*>(arena::alloc(arena::process_heap(), text.size() + 1));
    // On failure 0 is returned and nothing is recorded, so a later call tries again.
    if (!copy) return 0;
    std::memcpy(copy, text.data(), text.size());
    block->kept.push_back(copy);
    uint32_t address = arena::address_of(copy);
    block->texts.emplace(text, address);
    return address;
}

uint32_t scratch_word(CodeBlock* block) {
    // Allocated on first use; 0 means none yet and is also the result when the arena is full.
    if (block->scratch_word == 0) {
        void* word = arena::alloc(arena::process_heap(), 4);
        if (!word) return 0;
        block->kept.push_back(word);
        block->scratch_word = arena::address_of(word);
    }
    return block->scratch_word;
}

std::vector<const CodeBlock*> executable_blocks() {
    std::vector<const CodeBlock*> out;
    // Map order, so the blocks come sorted by start address.
    for (const auto& [start, block] : g_blocks)
        if (block->executable) out.push_back(block.get());
    return out;
}

uint64_t code_block_generation() { return g_generation; }

}  // namespace zal::armasm
