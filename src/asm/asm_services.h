// Trap addresses of the runtime services and the handler the emulator
// calls for them.
#pragma once
#include <cstdint>

#include "asm/arm_machine.h"
#include "asm/assembler.h"

namespace zal::armasm {

uint32_t service_address(Service s);
inline uint32_t builtin_trap_address(int registry_index) { return kTrapBase + 4 * static_cast<uint32_t>(registry_index); }
TrapOutcome handle_trap(uint32_t address, uint32_t regs[4], MachineFault* fault);

}  // namespace zal::armasm
