// Code blocks: the arena memory machine code is written into and runs
// from. A block is page-aligned inside its arena allocation so that the
// emulator can make its pages read-write while it is written and
// read-execute afterwards without touching a neighbour. Texts the code uses
// (string literals, local names, file names) and the word for sized moves
// belong to the block and go with it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace zal::armasm {

struct CodeBlock {
    void* allocation = nullptr;   // arena block holding the code pages
    uint32_t start = 0;           // code handle: the first code byte
    uint32_t size = 0;            // bytes asked for
    uint32_t page_bytes = 0;      // size rounded up to whole pages
    bool executable = false;
    std::vector<void*> kept;      // texts and words owned by the block
    std::unordered_map<std::string, uint32_t> texts;
    uint32_t scratch_word = 0;
};

constexpr uint32_t kPageBytes = 4096;

// A new zero-filled block of size bytes (read-write); null when the arena
// has no room or the size is 0 or too large.
CodeBlock* create_code_block(size_t size);
// The live block whose code handle this is, or null.
CodeBlock* find_code_block(uint32_t handle);
// Releases the block and everything it owns; unknown handles are ignored.
bool free_code_block(uint32_t handle);
void make_executable(CodeBlock* block);
// Address of a zero-terminated copy owned by the block (one per text).
uint32_t keep_text(CodeBlock* block, const std::string& text);
uint32_t scratch_word(CodeBlock* block);

// Every executable block, for the emulator's page protections; the
// generation changes whenever a block is made executable or freed.
std::vector<const CodeBlock*> executable_blocks();
uint64_t code_block_generation();

}  // namespace zal::armasm
