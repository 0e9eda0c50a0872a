/*
 * Builds the table of host services handed to the system library: clock and sleep, message box,
 * arena memory, a registry-style key store, screen size, window messages and timers.
 * zalsys_services makes the table once, on first use, and hands out a pointer to that one static
 * copy. Registry calls turn the library's hive number into a RegistryHive. Values are stored as
 * untyped bytes, so reads guess a type from the stored length and content.
 */
#include "vm/zalsys_host.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/arena.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/registry_store.h"
#include "platform/window_program_messages.h"

namespace zal {

namespace {

constexpr uint32_t kTypeText = 1;     // REG_SZ
constexpr uint32_t kTypeBinary = 3;   // REG_BINARY
constexpr uint32_t kTypeWord = 4;     // REG_DWORD

// Any hive number other than the two named ones maps to CurrentUser.
RegistryHive hive_of(int32_t hive) {
    switch (hive) {
        case kHiveClassesRoot: return RegistryHive::ClassesRoot;
        case kHiveLocalMachine: return RegistryHive::LocalMachine;
        default: return RegistryHive::CurrentUser;
    }
}

// The store keeps bytes without a type: four bytes read as a word, bytes
// ending in a zero unit as text, anything else as binary.
uint32_t guess_type(const std::string& bytes) {
    if (bytes.size() == 4) return kTypeWord;
    // Four bytes always read as a word, even text-like bytes; six bytes ending in two zero bytes
    // read as text; three bytes read as binary.
    if (bytes.size() >= 2 && bytes.size() % 2 == 0 && bytes[bytes.size() - 1] == 0 && bytes[bytes.size() - 2] == 0)
        return kTypeText;
    return kTypeBinary;
}

int32_t get_value(int32_t hive, const char* key, const char* name, uint32_t* type, void* data, uint32_t* size) {
    std::string bytes;
    if (!registry_get_bytes(key, name, bytes, hive_of(hive))) return 0;
    if (type) *type = guess_type(bytes);
    // The data is copied only when it fits in *size, but *size always gets the real length and the
    // result is 1. With room 2 and 6 stored bytes, nothing is copied, *size becomes 6, and the
    // caller can retry with a larger buffer.
    uint32_t room = size ? *size : 0;
    if (data && bytes.size() <= room) std::memcpy(data, bytes.data(), bytes.size());
    if (size) *size = static_cast<uint32_t>(bytes.size());
    return 1;
}

// The type argument is dropped because the store keeps bytes only; null data stores an empty
// value.
int32_t set_value(int32_t hive, const char* key, const char* name, uint32_t, const void* data, uint32_t size) {
    std::string_view bytes(static_cast<const char*>(data), data ? size : 0);
    return registry_set_bytes(key, name, bytes, hive_of(hive));
}

int32_t screen_dimension(bool height) {
    // The screen is 240 by 320 unless ZAL_SCREEN holds "WxH" with both parts positive, for example
    // "480x640".
    int w = 240, h = 320;
    if (const char* s = std::getenv("ZAL_SCREEN")) {
        int a = 0, b = 0;
        if (std::sscanf(s, "%dx%d", &a, &b) == 2 && a > 0 && b > 0) w = a, h = b;
    }
    return height ? h : w;
}

ZalSysServices make_services() {
    // Value-initialised, so any field not set below stays zero or null; the version field lets the
    // library check which layout it got.
    ZalSysServices s{};
    s.version = kZalSysServicesVersion;
    s.tick_ms = [] { return tick_ms(); };
    s.perf_counter = [] { return perf_counter(); };
    s.perf_frequency = [] { return perf_frequency(); };
    s.sleep_ms = [](uint32_t ms) { sleep_ms(ms); };
    s.message_box = [](const char* title, const char* text, uint32_t type) {
        return static_cast<int32_t>(message_box(title ? title : "", text ? text : "", type));
    };
    s.alloc = [](size_t bytes) { return arena::alloc(nullptr, bytes); };
    s.free = [](void* block) { arena::free(block); };
    s.block_size = [](const void* block) { return arena::block_size(block); };
    s.reg_create_key = [](int32_t hive, const char* key) { return int32_t(registry_create_key(key, hive_of(hive))); };
    s.reg_key_exists = [](int32_t hive, const char* key) { return int32_t(registry_key_exists(key, hive_of(hive))); };
    s.reg_delete_key = [](int32_t hive, const char* key) { return int32_t(registry_delete_key(key, hive_of(hive))); };
    s.reg_get_value = get_value;
    s.reg_set_value = set_value;
    s.reg_delete_value = [](int32_t hive, const char* key, const char* name) {
        return int32_t(registry_delete_value(key, name, hive_of(hive)));
    };
    // The screen size is read only once, when the table is built, so later changes to ZAL_SCREEN
    // have no effect.
    s.screen_width = screen_dimension(false);
    s.screen_height = screen_dimension(true);
    s.send_message = ws::send_program_message;
    s.post_message = [](uint32_t w, uint32_t m, uintptr_t wp, intptr_t lp) { return int32_t(ws::post_program_message(w, m, wp, lp)); };
    s.set_timer = ws::set_timer;
    s.kill_timer = [](uint32_t w, uint32_t id) { return int32_t(ws::kill_timer(w, id)); };
    return s;
}

}  // namespace

const ZalSysServices* zalsys_services() {
    // The function-local static is initialised once, and C++ makes that first initialisation
    // thread-safe.
    static const ZalSysServices services = make_services();
    return &services;
}

}  // namespace zal
