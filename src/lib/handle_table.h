// A table of open things by handle: whole numbers from 1 up, never given
// out twice, so a closed, stale or made-up handle (any other number)
// finds nothing.
#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>

namespace zal {

// Handles are whole numbers from 1 up to 2^32 - 1; anything else names nothing.
inline bool handle_key(double handle, uint32_t& key) {
    if (!(handle >= 1 && handle <= 4294967295.0)) return false;
    key = static_cast<uint32_t>(handle);
    return key == handle;
}

template <class T>
class HandleTable {
public:
    // 0 when the numbers are used up.
    uint32_t add(std::unique_ptr<T> item) {
        if (!item || last_ == UINT32_MAX) return 0;
        open_.emplace(++last_, std::move(item));
        return last_;
    }

    T* find(double handle) const {
        uint32_t key;
        if (!handle_key(handle, key)) return nullptr;
        auto it = open_.find(key);
        return it == open_.end() ? nullptr : it->second.get();
    }

    // Removes the entry and hands it over; null when the handle names none.
    std::unique_ptr<T> take(double handle) {
        uint32_t key;
        if (!handle_key(handle, key)) return nullptr;
        auto it = open_.find(key);
        if (it == open_.end()) return nullptr;
        std::unique_ptr<T> item = std::move(it->second);
        open_.erase(it);
        return item;
    }

    // Removes every entry, handing each to `last_rites` first.
    template <class F>
    void clear(F last_rites) {
        for (auto& entry : open_) last_rites(*entry.second);
        open_.clear();
    }

private:
    std::unordered_map<uint32_t, std::unique_ptr<T>> open_;
    uint32_t last_ = 0;
};

}  // namespace zal
