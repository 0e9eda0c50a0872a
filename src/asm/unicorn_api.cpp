/*
 * Loads the Unicorn emulator library on first use and fills a table of its entry points. load
 * tries the versioned library name before the plain one, then resolves each symbol in turn; the
 * chain stops at the first missing symbol, and then the whole table counts as unavailable.
 * unicorn_api keeps the answer, table or null, in a function-local static, so the load runs once.
 */
#include "asm/unicorn_api.h"

#include <dlfcn.h>

#include <initializer_list>

namespace zal::armasm {

namespace {

template <typename F>
bool resolve(void* library, const char* name, F& slot) {
    // The dlsym result is cast to the slot's own function-pointer type.
    slot = reinterpret_cast<F>(dlsym(library, name));
    return slot != nullptr;
}

const UnicornApi* load() {
    void* library = nullptr;
    for (const char* name : {"libunicorn.so.2", "libunicorn.so"})
        if ((library = dlopen(name, RTLD_NOW | RTLD_LOCAL))) break;
    if (!library) return nullptr;
    // Static, so the table returned stays valid for the rest of the process.
    static UnicornApi api;
    bool ok = resolve(library, "uc_open", api.open) && resolve(library, "uc_close", api.close) &&
              resolve(library, "uc_ctl", api.ctl) && resolve(library, "uc_emu_start", api.emu_start) &&
              resolve(library, "uc_emu_stop", api.emu_stop) && resolve(library, "uc_hook_add", api.hook_add) &&
              resolve(library, "uc_mem_map_ptr", api.mem_map_ptr) &&
              resolve(library, "uc_mem_protect", api.mem_protect) &&
              resolve(library, "uc_mem_unmap", api.mem_unmap) && resolve(library, "uc_reg_read", api.reg_read) &&
              resolve(library, "uc_reg_write", api.reg_write);
    // One unresolved symbol makes the whole library unavailable.
    return ok ? &api : nullptr;
}

}  // namespace

const UnicornApi* unicorn_api() {
    static const UnicornApi* api = load();   // thread-safe first load
    return api;
}

}  // namespace zal::armasm
