// The chain of machine-code frames and the register file.
#include "asm/machine_frames.h"

#include <cstring>

#include "asm/register_file.h"
#include "platform/arena.h"

namespace zal::armasm {

AsmDebugHooks g_asm_debug_hooks;

namespace {
// Oldest first; active_machine_frames copies them reversed, newest first.
std::vector<MachineCodeFrame> g_frames;   // oldest first
}

RegisterFile* register_file() {
    // Allocated once, on the first call; null if the arena had no room, which the callers here
    // check.
    static RegisterFile* file = static_cast<RegisterFile*>(arena::alloc(arena::process_heap(), sizeof(RegisterFile)));
    return file;
}

void clear_register_file() {
    if (RegisterFile* f = register_file()) std::memset(f, 0, sizeof *f);
}

std::vector<MachineCodeFrame> active_machine_frames() { return {g_frames.rbegin(), g_frames.rend()}; }

void push_machine_frame(const std::string& name) {
    MachineCodeFrame frame;
    frame.name = name.empty() ? "MAIN" : name;
    if (RegisterFile* f = register_file()) {
        // At most 128 locals, the size of the arrays.
        uint32_t count = f->count < 128 ? f->count : 128;
        for (uint32_t i = 0; i < count; ++i) {
            const char* local = static_cast<const char*>(arena::pointer_from(f->names[i]));
            void* start = nullptr;
            size_t size = 0;
            std::string text;
            // A name is read only inside the arena block holding it and no further than that
            // block's end; names outside the arena become empty text.
            if (local && arena::block_containing(local, &start, &size))
                text.assign(local, strnlen(local, static_cast<const char*>(start) + size - local));
            frame.locals.emplace_back(text, f->values[i]);
        }
    }
    // A step mode of 1 is saved and held at 0 while the frame lives; other modes pass unchanged.
    if (g_asm_debug_hooks.step_mode) {
        frame.saved_step_mode = *g_asm_debug_hooks.step_mode;
        if (*g_asm_debug_hooks.step_mode == 1) *g_asm_debug_hooks.step_mode = 0;
    }
    g_frames.push_back(std::move(frame));
}

void pop_machine_frame() {
    if (g_frames.empty()) return;
    // Only a frame that saved 1 sets the step mode back to 1.
    if (g_frames.back().saved_step_mode == 1 && g_asm_debug_hooks.step_mode) *g_asm_debug_hooks.step_mode = 1;
    g_frames.pop_back();
}

void clear_machine_frames() { g_frames.clear(); }

}  // namespace zal::armasm
