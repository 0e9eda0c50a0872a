// Assembling a program's source into a code block and calling it: the
// parts of asm, doasm, callasm and freeasm below the built-ins.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "asm/arm_machine.h"

namespace zal::armasm {

// Assembles source into a block of size bytes; the code handle, or 0 when
// errors were reported (they are shown as a failed compile is).
uint32_t assemble_source(int64_t size, const std::string& source);
// Stores the arguments into AARGS$ and AARGSCOUNT$; false (after the
// runtime error) when there are more than 128.
bool store_arguments(const std::vector<uint32_t>& args);
// Calls the code of a handle. A handle that is no live code block faults
// as a jump to its address would.
MachineResult call_code(uint32_t handle);
// Ends the calling procedure with the processor exception of a fault (its
// TRY block catches it).
[[noreturn]] void raise_machine_fault(const MachineFault& fault);

}  // namespace zal::armasm
