// Registry functions on the runtime's registry store. Key handles are
// small numbers of this library's own table; the predefined roots keep
// the handheld's numbers.
#include <mutex>
#include <string>
#include <vector>

#include "zalsys/zalsys.h"

namespace zal::sys {

namespace {

// The result codes returned by the Reg functions below.
constexpr int32_t kSuccess = 0;
constexpr int32_t kFileNotFound = 2;
constexpr int32_t kInvalidHandle = 6;
constexpr int32_t kMoreData = 234;
constexpr int32_t kWriteFault = 29;

// The predefined roots. key_of maps kUsers onto the current-user hive as well.
constexpr uint32_t kClassesRoot = 0x80000000u;
constexpr uint32_t kCurrentUser = 0x80000001u;
constexpr uint32_t kLocalMachine = 0x80000002u;
constexpr uint32_t kUsers = 0x80000003u;
// A handle h of this library's own names entry g_keys[h - 0x100]; for example, 0x102 is the third
// entry.
constexpr uint32_t kFirstHandle = 0x100;

// path is relative to the hive, with '\' between parts, and is empty for a root. Entries are never
// removed; closing only clears open, so a handle number is never reused.
struct OpenKey {
    int32_t hive;
    std::string path;
    bool open;
};

// Guards g_keys.
std::mutex g_lock;
std::vector<OpenKey> g_keys;

// Roots resolve without the lock, to their hive with an empty path. A number below 0x100, beyond
// the table, or belonging to a closed entry gives false.
bool key_of(uint32_t handle, OpenKey& out) {
    switch (handle) {
        case kClassesRoot: out = {kHiveClassesRoot, "", true}; return true;
        case kCurrentUser:
        case kUsers: out = {kHiveCurrentUser, "", true}; return true;
        case kLocalMachine: out = {kHiveLocalMachine, "", true}; return true;
        default: break;
    }
    std::lock_guard<std::mutex> guard(g_lock);
    if (handle < kFirstHandle || handle - kFirstHandle >= g_keys.size()) return false;
    out = g_keys[handle - kFirstHandle];
    return out.open;
}

// Leading backslashes of sub are dropped. For example, base "Software" with sub "\Game" gives
// "Software\Game". An empty or null sub yields base unchanged.
std::string join(const std::string& base, const char16_t* sub) {
    std::string tail = utf8_of(sub);
    while (!tail.empty() && tail.front() == '\\') tail.erase(0, 1);
    if (base.empty()) return tail;
    return tail.empty() ? base : base + "\\" + tail;
}

// Every call appends a fresh entry, so opening the same path twice gives two distinct handles.
uint32_t new_handle(int32_t hive, const std::string& path) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_keys.push_back({hive, path, true});
    return kFirstHandle + static_cast<uint32_t>(g_keys.size() - 1);
}

// An empty path, meaning a root with no sub, skips the existence check. With a null result the
// call succeeds but makes no handle.
int32_t RegOpenKeyExW(uint32_t root, const char16_t* sub, uint32_t, uint32_t, uint32_t* result) {
    OpenKey key;
    if (!key_of(root, key)) return kInvalidHandle;
    std::string path = join(key.path, sub);
    if (!path.empty() && !g_services->reg_key_exists(key.hive, path.c_str())) return kFileNotFound;
    if (result) *result = new_handle(key.hive, path);
    return kSuccess;
}

// The key is created only when it did not already exist; a failed creation returns kWriteFault.
int32_t RegCreateKeyExW(uint32_t root, const char16_t* sub, uint32_t, const char16_t*, uint32_t, uint32_t, void*,
                        uint32_t* result, uint32_t* disposition) {
    OpenKey key;
    if (!key_of(root, key)) return kInvalidHandle;
    std::string path = join(key.path, sub);
    bool existed = path.empty() || g_services->reg_key_exists(key.hive, path.c_str());
    if (!existed && !g_services->reg_create_key(key.hive, path.c_str())) return kWriteFault;
    if (result) *result = new_handle(key.hive, path);
    if (disposition) *disposition = existed ? 2 : 1;   // opened an existing key : created a new one
    return kSuccess;
}

// Closing a predefined root succeeds without any change. Closing an unknown or already closed
// handle returns kInvalidHandle.
int32_t RegCloseKey(uint32_t handle) {
    std::lock_guard<std::mutex> guard(g_lock);
    if (handle < kFirstHandle || handle - kFirstHandle >= g_keys.size() || !g_keys[handle - kFirstHandle].open)
        return handle >= kClassesRoot && handle <= kUsers ? kSuccess : kInvalidHandle;
    g_keys[handle - kFirstHandle].open = false;
    return kSuccess;
}

// size is read as the room at data and written back as the value's byte count. data is passed on
// only when both data and size are given. With room 4 and a value of 10 bytes, *size becomes 10
// and the call returns kMoreData. A null data asks only for the size and returns kSuccess.
int32_t RegQueryValueExW(uint32_t handle, const char16_t* name, uint32_t*, uint32_t* type, uint8_t* data,
                         uint32_t* size) {
    OpenKey key;
    if (!key_of(handle, key)) return kInvalidHandle;
    std::string value = utf8_of(name);
    uint32_t room = size ? *size : 0;
    uint32_t found_type = 0;
    uint32_t needed = room;
    if (!g_services->reg_get_value(key.hive, key.path.c_str(), value.c_str(), &found_type, data && size ? data : nullptr,
                                   &needed))
        return kFileNotFound;
    if (type) *type = found_type;
    if (size) *size = needed;
    return data && size && needed > room ? kMoreData : kSuccess;
}

int32_t RegSetValueExW(uint32_t handle, const char16_t* name, uint32_t, uint32_t type, const uint8_t* data,
                       uint32_t size) {
    OpenKey key;
    if (!key_of(handle, key)) return kInvalidHandle;
    // A null data is stored as an empty value, whatever size was passed.
    if (!data) size = 0;
    std::string value = utf8_of(name);
    return g_services->reg_set_value(key.hive, key.path.c_str(), value.c_str(), type, data, size) ? kSuccess
                                                                                                  : kWriteFault;
}

int32_t RegDeleteValueW(uint32_t handle, const char16_t* name) {
    OpenKey key;
    if (!key_of(handle, key)) return kInvalidHandle;
    std::string value = utf8_of(name);
    return g_services->reg_delete_value(key.hive, key.path.c_str(), value.c_str()) ? kSuccess : kFileNotFound;
}

int32_t RegDeleteKeyW(uint32_t handle, const char16_t* sub) {
    OpenKey key;
    if (!key_of(handle, key)) return kInvalidHandle;
    std::string path = join(key.path, sub);
    // An empty path is refused, so a root itself can never be deleted here.
    if (path.empty()) return kInvalidHandle;
    return g_services->reg_delete_key(key.hive, path.c_str()) ? kSuccess : kFileNotFound;
}

}  // namespace

// Looked up by exact name through zalsys_lookup; the null pair ends the table.
const Export* registry_exports() {
    static const Export list[] = {
        {"RegOpenKeyExW", reinterpret_cast<void*>(RegOpenKeyExW)},
        {"RegCreateKeyExW", reinterpret_cast<void*>(RegCreateKeyExW)},
        {"RegCloseKey", reinterpret_cast<void*>(RegCloseKey)},
        {"RegQueryValueExW", reinterpret_cast<void*>(RegQueryValueExW)},
        {"RegSetValueExW", reinterpret_cast<void*>(RegSetValueExW)},
        {"RegDeleteValueW", reinterpret_cast<void*>(RegDeleteValueW)},
        {"RegDeleteKeyW", reinterpret_cast<void*>(RegDeleteKeyW)},
        {nullptr, nullptr},
    };
    return list;
}

}  // namespace zal::sys
