#include "lib/stream_handles.h"

#include <unordered_map>

#include "lib/handle_numbers.h"

namespace zal {

namespace {

struct StreamTable {
    std::unordered_map<uint32_t, std::unique_ptr<FileStream>> open;
    uint32_t last = 0;
};

StreamTable& table() {
    static StreamTable t;
    return t;
}

}  // namespace

uint32_t stream_add(std::unique_ptr<FileStream> stream) {
    StreamTable& t = table();
    if (!stream || t.last == UINT32_MAX) return 0;
    uint32_t handle = ++t.last;
    t.open.emplace(handle, std::move(stream));
    return handle;
}

FileStream* stream_find(double handle) {
    uint32_t key;
    if (!handle_key(handle, key)) return nullptr;
    auto& open = table().open;
    auto it = open.find(key);
    return it == open.end() ? nullptr : it->second.get();
}

bool stream_close(double handle, int* result) {
    uint32_t key;
    if (!handle_key(handle, key)) return false;
    auto& open = table().open;
    auto it = open.find(key);
    if (it == open.end()) return false;
    int r = it->second->close();
    open.erase(it);
    if (result) *result = r;
    return true;
}

void stream_close_all() {
    for (auto& entry : table().open) entry.second->close();
    table().open.clear();
}

}  // namespace zal
