/*
 * Keeps each application's chain of machine frames, newest first in app->machine_frames and linked
 * through older. push_machine_frame snapshots the assembler's locals and the debugger's step mode
 * into a new frame. pop_machine_frame unlinks the newest frame and frees what push duplicated.
 * find_machine_frame looks a frame up by the arena address the call-stack view shows. Pushes and
 * pops must pair, since pop always takes the newest frame.
 */
#include "debug/machine_frames.h"

#include <cstdlib>
#include <cstring>
#include "debug/debugger_link.h"
#include "platform/arena.h"
#include "vm/machine.h"

namespace zal {

RegisterFile* g_debug_register_file = nullptr;

uint32_t* push_machine_frame(App* app, const char* name) {
    // Without an application or arena memory no frame is pushed, but generated code still gets the
    // step-mode word.
    if (!app) return &g_debugger.step_mode;
    // In the arena, so that the call-stack view's 32-bit address names it.
    auto* frame = static_cast<MachineFrame*>(arena::alloc(nullptr, sizeof(MachineFrame)));
    if (!frame) return &g_debugger.step_mode;
    frame->name = strdup(name && *name ? name : "MAIN");
    if (const RegisterFile* regs = g_debug_register_file) {
        // Only the first kMachineLocals locals fit; names are duplicated so the frame does not
        // depend on the register file's strings.
        frame->saved_local_count = regs->local_count < kMachineLocals ? regs->local_count : kMachineLocals;
        for (uint32_t i = 0; i < frame->saved_local_count; ++i) {
            frame->saved_local_values[i] = regs->local_values[i];
            frame->saved_local_names[i] = regs->local_names[i] ? strdup(regs->local_names[i]) : nullptr;
        }
    }
    frame->saved_step_mode = g_debugger.step_mode;
    frame->older = app->machine_frames;
    app->machine_frames = frame;
    // Stepping over a line does not stop inside the functions it calls.
    if (g_debugger.step_mode == STEP_OVER) g_debugger.step_mode = STEP_RUN;
    return &g_debugger.step_mode;
}

void pop_machine_frame(App* app) {
    MachineFrame* frame = app ? app->machine_frames : nullptr;
    if (!frame) return;
    app->machine_frames = frame->older;
    for (uint32_t i = 0; i < frame->saved_local_count; ++i) std::free(frame->saved_local_names[i]);
    std::free(frame->name);
    // A step-over turned into a run by push resumes once the called function returns.
    if (frame->saved_step_mode == STEP_OVER) g_debugger.step_mode = STEP_OVER;
    arena::free(frame);
}

MachineFrame* find_machine_frame(App* app, uint32_t address) {
    for (MachineFrame* f = app ? app->machine_frames : nullptr; f; f = f->older)
        if (arena::address_of(f) == address) return f;
    return nullptr;
}

}  // namespace zal
