// The per-load compile heap: a bump allocator for tokens and their texts.
// Programs never see these blocks, so ordinary memory is used; the whole
// heap is released at once when the load (or the pass) is done with it.
#pragma once
#include <cstddef>
#include <memory>
#include <vector>

namespace zal {

class CompileHeap {
public:
    CompileHeap() = default;
    CompileHeap(const CompileHeap&) = delete;
    CompileHeap& operator=(const CompileHeap&) = delete;

    // Zero-filled, aligned to 8 bytes.
    void* alloc(size_t size);
    // Copy of length bytes plus a terminating zero.
    char* copy_text(const char* text, size_t length);
    size_t bytes_used() const { return used_; }

private:
    static constexpr size_t kChunk = 64 * 1024;
    std::vector<std::unique_ptr<char[]>> chunks_;
    size_t chunk_left_ = 0;
    char* cursor_ = nullptr;
    size_t used_ = 0;
};

}  // namespace zal
