// Machine-code frames for the debugger: instrumented code (debugger link
// on) pushes a frame when a function or the main part starts and pops it
// after each call and at the end. The debugger reads the active frames and
// may install the line hook and the profile point.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zal::armasm {

struct MachineCodeFrame {
    std::string name;                                   // function name, "MAIN" for the main part
    std::vector<std::pair<std::string, uint32_t>> locals;   // names and values when the frame was pushed
    int saved_step_mode = 0;
};

// Newest first.
std::vector<MachineCodeFrame> active_machine_frames();

struct AsmDebugHooks {
    // Before every instruction of instrumented code: the calling file's
    // text and the line (calling statement's line plus the source line).
    void (*line_hook)(const char* file, int line) = nullptr;
    // After every instruction while profiling.
    void (*profile_point)(int line, const char* file) = nullptr;
    // The debugger's step mode: 1 (step over) is held at 0 while a frame lives.
    int* step_mode = nullptr;
};
extern AsmDebugHooks g_asm_debug_hooks;

// Called by the frame services.
void push_machine_frame(const std::string& name);
void pop_machine_frame();
void clear_machine_frames();

}  // namespace zal::armasm
