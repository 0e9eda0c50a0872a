// The register file machine code fills for the debugger: r0-r3, sf and sp,
// the values and names of the current function's locals and their count.
// It lives in the arena so generated code stores into it by address.
#pragma once
#include <cstdint>

namespace zal::armasm {

struct RegisterFile {
    uint32_t registers[6];     // r0, r1, r2, r3, sf, sp
    uint32_t values[128];
    uint32_t names[128];       // addresses of zero-terminated names
    uint32_t count;
};

constexpr uint32_t kRegisterFileValuesOffset = 24;
constexpr uint32_t kRegisterFileNamesOffset = 24 + 4 * 128;
constexpr uint32_t kRegisterFileCountOffset = 24 + 8 * 128;
static_assert(sizeof(RegisterFile) == kRegisterFileCountOffset + 4);

// The process-wide register file (in the arena), cleared after each call
// of a code block.
RegisterFile* register_file();
void clear_register_file();

}  // namespace zal::armasm
