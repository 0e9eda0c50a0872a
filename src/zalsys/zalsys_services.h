// What the runtime hands to its system library when it loads it: the
// services the library's functions need from the running process (the
// clock that the runtime itself uses, message boxes, memory of the low
// arena, the registry store, the screen size). Plain C types only, so the
// library and the runtime agree on the layout whatever they were built with.
#pragma once
#include <cstddef>
#include <cstdint>

namespace zal {

constexpr uint32_t kZalSysServicesVersion = 2;

// Registry hives as the runtime's store knows them.
enum ZalSysHive : int32_t { kHiveCurrentUser = 0, kHiveClassesRoot = 1, kHiveLocalMachine = 2 };

struct ZalSysServices {
    uint32_t version;
    uint32_t (*tick_ms)();
    int64_t (*perf_counter)();
    int64_t (*perf_frequency)();
    void (*sleep_ms)(uint32_t ms);
    // Title and text UTF-8; answers with the handheld's button numbers.
    int32_t (*message_box)(const char* title, const char* text, uint32_t type);
    // Blocks of the low arena, so their addresses fit in 32 bits.
    void* (*alloc)(size_t bytes);
    void (*free)(void* block);
    long (*block_size)(const void* block);  // -1: not a live block start
    // Registry store; key names use '\' between parts. Values are bytes
    // with their type number. Return 1 on success, 0 otherwise.
    int32_t (*reg_create_key)(int32_t hive, const char* key);
    int32_t (*reg_key_exists)(int32_t hive, const char* key);
    int32_t (*reg_delete_key)(int32_t hive, const char* key);
    // size: in: room at data (may be null to ask the size), out: bytes of the value.
    int32_t (*reg_get_value)(int32_t hive, const char* key, const char* name, uint32_t* type, void* data,
                             uint32_t* size);
    int32_t (*reg_set_value)(int32_t hive, const char* key, const char* name, uint32_t type, const void* data,
                             uint32_t size);
    int32_t (*reg_delete_value)(int32_t hive, const char* key, const char* name);
    int32_t screen_width;
    int32_t screen_height;
    // The window system: texts and buffers of messages are addresses of
    // the program's memory, translated by the runtime.
    intptr_t (*send_message)(uint32_t window, uint32_t message, uintptr_t wparam, intptr_t lparam);
    int32_t (*post_message)(uint32_t window, uint32_t message, uintptr_t wparam, intptr_t lparam);
    uint32_t (*set_timer)(uint32_t window, uint32_t id, uint32_t elapse_ms);
    int32_t (*kill_timer)(uint32_t window, uint32_t id);
};

}  // namespace zal

// The library's entry point that the runtime calls once after loading it.
extern "C" void zalsys_attach(const zal::ZalSysServices* services);
