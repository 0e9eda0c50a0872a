// The emulated ARM core machine code runs on. The arena is mapped into
// the emulated address space at its own addresses (the pages are shared,
// not copied), so code reads and writes program data directly. Runtime
// services are trap addresses: a call to one runs the trap handler with
// r0-r3, whose values it may change, and returns to the caller.
#pragma once
#include <cstdint>

namespace zal::armasm {

// Address map outside the arena (which lies below 2 GiB).
constexpr uint32_t kStackBytes = 1u << 20;
constexpr uint32_t kStackTop = 0xF0000000u;
constexpr uint32_t kTrapBase = 0xFFF00000u;          // built-in routines: + 4 x registry index
constexpr uint32_t kServiceTrapBase = 0xFFFF0000u;   // runtime services: + 4 x service number
constexpr uint32_t kReturnTrap = 0xFFFFFF00u;        // the code's return address
constexpr uint32_t kTrapBytes = 0x100000u;

// Exception codes of faults in machine code.
constexpr uint32_t kAccessViolation = 0xC0000005u;
constexpr uint32_t kIllegalInstruction = 0xC000001Du;
constexpr uint32_t kIntegerDivideByZero = 0xC0000094u;
constexpr uint32_t kBudgetExhausted = 0xE0000001u;   // a software exception

struct MachineFault {
    uint32_t code = 0;
    uint32_t address = 0;
};

enum class TrapOutcome { Continue, Stop, Fault };

// address: the trap called; regs: r0-r3 in and out.
using TrapHandler = TrapOutcome (*)(uint32_t address, uint32_t regs[4], MachineFault* fault);

struct MachineResult {
    bool faulted = false;
    bool stopped = false;      // a trap asked to stop (the program's run was stopped)
    MachineFault fault;
    uint64_t instructions = 0; // counted per translated block, so approximate on faults
};

// Calls the code at entry with r0-r12 zero, a fresh stack and the return
// trap in lr. Nested calls (machine code calling ZAL code that calls
// machine code) each get an engine of their own.
MachineResult run_code(uint32_t entry, TrapHandler handler);

// Instructions one call may run before it ends with kBudgetExhausted.
// ZAL_ASM_BUDGET overrides the default at the first call.
void set_instruction_budget(uint64_t instructions);
uint64_t instruction_budget();
constexpr uint64_t kDefaultInstructionBudget = 10'000'000'000ull;

}  // namespace zal::armasm
