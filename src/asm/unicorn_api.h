// The emulator library, loaded when the first machine code runs rather than
// at process start: it is large, and resolving its symbols took most of the
// runtime's start-up time although few programs run machine code.
#pragma once
#include <unicorn/unicorn.h>

namespace zal::armasm {

struct UnicornApi {
    decltype(&::uc_open) open;
    decltype(&::uc_close) close;
    decltype(&::uc_ctl) ctl;
    decltype(&::uc_emu_start) emu_start;
    decltype(&::uc_emu_stop) emu_stop;
    decltype(&::uc_hook_add) hook_add;
    decltype(&::uc_mem_map_ptr) mem_map_ptr;
    decltype(&::uc_mem_protect) mem_protect;
    decltype(&::uc_mem_unmap) mem_unmap;
    decltype(&::uc_reg_read) reg_read;
    decltype(&::uc_reg_write) reg_write;
};

// The library's entry points, or null when it cannot be loaded (the first
// call tries; the answer is kept).
const UnicornApi* unicorn_api();

}  // namespace zal::armasm
