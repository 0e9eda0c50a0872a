// Frames that machine code made by the assembler pushes when one of its
// functions (or its main part) is entered, and the register file it keeps
// for the debugger. The assembler calls push/pop and the line hook from the
// code it generates and publishes its register file through
// g_debug_register_file; the debugger only reads them.
#pragma once
#include <cstdint>

namespace zal {

struct App;

constexpr int kMachineLocals = 128;

struct ParameterRecord {
    const char* name;
    const char* text;        // null for a number
    double number;
    ParameterRecord* next;
};

struct MachineFrame {
    char* name;                              // "MAIN" for the main part
    ParameterRecord* parameters;             // null in frames of assembler code
    uint32_t saved_local_count;
    int32_t saved_local_values[kMachineLocals];
    char* saved_local_names[kMachineLocals];
    uint32_t saved_step_mode;
    MachineFrame* older;
};

// R0, R1, R2, R3, SF, SP; then the assembler's locals.
struct RegisterFile {
    uint32_t registers[6];
    int32_t local_values[kMachineLocals];
    const char* local_names[kMachineLocals];
    uint32_t local_count;
};

// Set by the assembler while its code can run; null before.
extern RegisterFile* g_debug_register_file;

// Returns the address of the step-mode word (generated code reads it).
uint32_t* push_machine_frame(App* app, const char* name);
void pop_machine_frame(App* app);
// The frame of app's chain at that address, or null.
MachineFrame* find_machine_frame(App* app, uint32_t address);

}  // namespace zal
