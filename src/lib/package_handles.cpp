#include "lib/package_handles.h"

#include <memory>
#include <unordered_map>

#include "lib/handle_numbers.h"

namespace zal {

namespace {

struct PackageTable {
    std::unordered_map<uint32_t, std::unique_ptr<PackageArchive>> open;
    uint32_t last = 0;
};

PackageTable& table() {
    static PackageTable t;
    return t;
}

}  // namespace

uint32_t package_add(PackageArchive archive) {
    PackageTable& t = table();
    if (t.last == UINT32_MAX) return 0;
    uint32_t handle = ++t.last;
    t.open.emplace(handle, std::make_unique<PackageArchive>(std::move(archive)));
    return handle;
}

PackageArchive* package_find(double handle) {
    uint32_t key;
    if (!handle_key(handle, key)) return nullptr;
    auto it = table().open.find(key);
    return it == table().open.end() ? nullptr : it->second.get();
}

void package_forget(double handle) {
    uint32_t key;
    if (handle_key(handle, key)) table().open.erase(key);
}

}  // namespace zal
