// ARM instruction words the assembler writes (ARM state, ARMv4): the fixed
// words of prologues, epilogues and runtime calls, the field layout of the
// data-processing and transfer forms, and the rotated-immediate encoding.
#pragma once
#include <cstdint>

namespace zal::armasm {

// Registers of generated code (see docs/machine-code.md).
constexpr int kR0 = 0, kR1 = 1, kR2 = 2, kR3 = 3, kStatusSave = 4, kScratch8 = 8, kScratch9 = 9,
              kScratch10 = 10, kPoolBase = 11, kFrame = 12, kSp = 13, kLr = 14, kPc = 15;

// Main part.
constexpr uint32_t kMainSaveAll = 0xE92D5FFF;      // STMFD sp!, {r0-r12, lr}
constexpr uint32_t kSetFrame = 0xE1A0C00D;         // MOV r12, sp
constexpr uint32_t kRestoreSp = 0xE1A0D00C;        // MOV sp, r12
constexpr uint32_t kMainRestoreAll = 0xE8BD9FFF;   // LDMFD sp!, {r0-r12, pc}
constexpr uint32_t kJumpThroughPool = 0xE59BF000;  // LDR pc, [r11, #k]
constexpr uint32_t kPoolBaseByte3 = 0xE3A0B400;    // MOV r11, #(b3 << 24)
constexpr uint32_t kPoolBaseByte2 = 0xE38BB800;    // ORR r11, r11, #(b2 << 16)
constexpr uint32_t kPoolBaseByte1 = 0xE38BBC00;    // ORR r11, r11, #(b1 << 8)
constexpr uint32_t kPoolBaseByte0 = 0xE38BB000;    // ORR r11, r11, #b0
// Functions.
constexpr uint32_t kFunctionSave = 0xE92D5000;     // STMFD sp!, {r12, lr}
constexpr uint32_t kFunctionRestore = 0xE8BD9000;  // LDMFD sp!, {r12, pc}
constexpr uint32_t kReserveLocals = 0xE24DD000;    // SUB sp, sp, #n
// Runtime calls.
constexpr uint32_t kReadStatus = 0xE10F4000;       // MRS r4, CPSR
constexpr uint32_t kWriteStatus = 0xE129F004;      // MSR CPSR_fc, r4
constexpr uint32_t kSaveWithR0 = 0xE92D181F;       // STMFD sp!, {r0-r4, r11, r12}
constexpr uint32_t kSaveWithoutR0 = 0xE92D181E;    // STMFD sp!, {r1-r4, r11, r12}
constexpr uint32_t kRestoreWithR0 = 0xE8BD181F;    // LDMFD sp!, {r0-r4, r11, r12}
constexpr uint32_t kRestoreWithoutR0 = 0xE8BD181E; // LDMFD sp!, {r1-r4, r11, r12}
constexpr uint32_t kCallSave = 0xE92D1800;         // STMFD sp!, {r11, r12}
constexpr uint32_t kCallRestore = 0xE8BD1800;      // LDMFD sp!, {r11, r12}
constexpr uint32_t kLinkPc = 0xE1A0E00F;           // MOV lr, pc
// Stack of one register.
constexpr uint32_t kPushOne = 0xE92D0000;          // STMFD sp!, {r}
constexpr uint32_t kPopOne = 0xE8BD0000;           // LDMFD sp!, {r}

// Data processing.
constexpr uint32_t kMovReg = 0xE1A00000;
constexpr uint32_t kMovImm = 0xE3A00000;
constexpr uint32_t kMvnReg = 0xE1E00000;
constexpr uint32_t kLoadPool = 0xE59B0000;         // LDR rd, [r11, #slot]
constexpr uint32_t kMulReg = 0xE0000090;
constexpr uint32_t kCmpReg = 0xE1500000;
constexpr uint32_t kSwpReg = 0xE1000090;

// Word transfers: index by [store][negative offset].
constexpr uint32_t kWordTransfer[2][2] = {{0xE5900000, 0xE5100000}, {0xE5800000, 0xE5000000}};
constexpr uint32_t kByteTransfer[2][2] = {{0xE5D00000, 0xE5500000}, {0xE5C00000, 0xE5400000}};
constexpr uint32_t kHalfTransfer[2][2] = {{0xE1D000B0, 0xE15000B0}, {0xE1C000B0, 0xE14000B0}};

// Branch base words; index by condition (always, eq, ne, ge, gt, le, lt).
constexpr uint32_t kBranch[7] = {0xEA000000, 0x0A000000, 0x1A000000, 0xAA000000,
                                 0xCA000000, 0xDA000000, 0xBA000000};
constexpr uint32_t kBranchLink[7] = {0xEB000000, 0x0B000000, 0x1B000000, 0xAB000000,
                                     0xCB000000, 0xDB000000, 0xBB000000};

// The 12-bit operand field of a rotated immediate, or -1 when the value has
// none: values below 256 stand for themselves; otherwise the rotation
// (right by 2k, k = 1..15) giving the smallest value wins, the first on ties.
int32_t rotated_immediate(uint32_t value);

// The branch word for a placeholder at `location` jumping to `target`.
uint32_t branch_word(uint32_t base, uint32_t location, uint32_t target);

}  // namespace zal::armasm
