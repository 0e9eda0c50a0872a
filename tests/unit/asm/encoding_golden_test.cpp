// Golden words of every instruction form, each with the text an independent
// disassembler gives for it, so a wrong field shows as a wrong instruction.
#include <capstone/capstone.h>
#include <gtest/gtest.h>

#include "asm_fixture.h"

namespace zal::test {
namespace {

// One case: the source placed after :MAIN, the body words it must assemble to, and capstone's text
// for each of those words, in the same order.
struct Row {
    const char* source;   // lines inside the main part
    std::vector<uint32_t> words;
    std::vector<const char*> disassembly;
};

// Slot 0 of the pool holds the entry address (the last reference); the
// first other value is at offset 4.
const Row kRows[] = {
    {"mov r0, r1", {0xE1A00001}, {"mov r0, r1"}},
    {"mov r2, 255", {0xE3A020FF}, {"mov r2, #0xff"}},
    {"mov r0, 0xFF000000", {0xE3A004FF}, {"mov r0, #0xff000000"}},
    {"mov r0, 257", {0xE59B0004}, {"ldr r0, [r11, #4]"}},
    {"mov r0, 257\nmov r1, 257", {0xE59B0004, 0xE59B1004}, {"ldr r0, [r11, #4]", "ldr r1, [r11, #4]"}},
    {"mov sf, sp", {0xE1A0C00D}, {"mov r12, sp"}},
    {"mov r1, [r2]", {0xE5921000}, {"ldr r1, [r2]"}},
    {"mov r1, [r2 + 8]", {0xE5921008}, {"ldr r1, [r2, #8]"}},
    {"mov r1, [r2 - 8]", {0xE5121008}, {"ldr r1, [r2, #-8]"}},
    {"mov [r1 + 4], r0", {0xE5810004}, {"str r0, [r1, #4]"}},
    {"mov [r1 - 4], r0", {0xE5010004}, {"str r0, [r1, #-4]"}},
    {"mov byte r0, [r1]", {0xE5D10000}, {"ldrb r0, [r1]"}},
    {"mov byte [r1 - 1], r0", {0xE5410001}, {"strb r0, [r1, #-1]"}},
    {"mov word r0, [r1 + 0x12]", {0xE1D101B2}, {"ldrh r0, [r1, #0x12]"}},
    {"mov word [r1 - 2], r0", {0xE14100B2}, {"strh r0, [r1, #-2]"}},
    {"mov [r1], 5", {0xE3A0A005, 0xE581A000}, {"mov r10, #5", "str r10, [r1]"}},
    {"mov [r1], [r2]", {0xE5929000, 0xE5819000}, {"ldr r9, [r2]", "str r9, [r1]"}},
    {"mov V$, r0", {0xE3A0A602, 0xE58A0000}, {"mov r10, #0x200000", "str r0, [r10]"}},
    {"mov V$, 7", {0xE3A09602, 0xE3A0A007, 0xE589A000}, {"mov r9, #0x200000", "mov r10, #7", "str r10, [r9]"}},
    {"mov V$, [r1]", {0xE5919000, 0xE3A0A602, 0xE58A9000}, {"ldr r9, [r1]", "mov r10, #0x200000", "str r9, [r10]"}},
    {"mov r0, [V$ + 4]", {0xE3A0A602, 0xE28AA004, 0xE59A0000},
     {"mov r10, #0x200000", "add r10, r10, #4", "ldr r0, [r10]"}},
    {"mov byte r0, r1", {0xE3A0A501, 0xE58A1000, 0xE5DA0000}, {"mov r10, #0x400000", "str r1, [r10]", "ldrb r0, [r10]"}},
    {"mov word r0, r1", {0xE3A0A501, 0xE58A1000, 0xE1DA00B0}, {"mov r10, #0x400000", "str r1, [r10]", "ldrh r0, [r10]"}},
    {"add r0, r1", {0xE0800001}, {"add r0, r0, r1"}},
    {"sub r2, r3", {0xE0422003}, {"sub r2, r2, r3"}},
    {"and r0, r1", {0xE0000001}, {"and r0, r0, r1"}},
    {"or r0, r1", {0xE1800001}, {"orr r0, r0, r1"}},
    {"xor r0, r1", {0xE0200001}, {"eor r0, r0, r1"}},
    {"mul r1, r2", {0xE0010291}, {"mul r1, r1, r2"}},
    {"cmp r0, r1", {0xE1500001}, {"cmp r0, r1"}},
    {"swp r0, r1", {0xE1010090}, {"swp r0, r0, [r1]"}},
    {"add r1, 2", {0xE2811002}, {"add r1, r1, #2"}},
    {"sub r1, 2", {0xE2411002}, {"sub r1, r1, #2"}},
    {"and r1, 0xF", {0xE201100F}, {"and r1, r1, #0xf"}},
    {"or r1, 1", {0xE3811001}, {"orr r1, r1, #1"}},
    {"xor r1, 1", {0xE2211001}, {"eor r1, r1, #1"}},
    {"add r1, 257", {0xE59B8004, 0xE0811008}, {"ldr r8, [r11, #4]", "add r1, r1, r8"}},
    {"mul r1, 10", {0xE59B8004, 0xE0010198}, {"ldr r8, [r11, #4]", "mul r1, r8, r1"}},
    {"cmp r0, 1", {0xE59B8004, 0xE1500008}, {"ldr r8, [r11, #4]", "cmp r0, r8"}},
    {"add [r1 + 4], 2", {0xE5919004, 0xE2899002, 0xE5819004},
     {"ldr r9, [r1, #4]", "add r9, r9, #2", "str r9, [r1, #4]"}},
    {"cmp [r1], r2", {0xE591A000, 0xE15A0002}, {"ldr r10, [r1]", "cmp r10, r2"}},
    {"add [r1], r2", {0xE591A000, 0xE08AA002, 0xE581A000}, {"ldr r10, [r1]", "add r10, r10, r2", "str r10, [r1]"}},
    {"add r0, [r1]", {0xE591A000, 0xE080000A}, {"ldr r10, [r1]", "add r0, r0, r10"}},
    {"add [r1], [r2]", {0xE592A000, 0xE5919000, 0xE089900A, 0xE5819000},
     {"ldr r10, [r2]", "ldr r9, [r1]", "add r9, r9, r10", "str r9, [r1]"}},
    {"mul [r1], 3", {0xE5919000, 0xE59B8004, 0xE0090998, 0xE5819000},
     {"ldr r9, [r1]", "ldr r8, [r11, #4]", "mul r9, r8, r9", "str r9, [r1]"}},
    {"cmp [r1], 3", {0xE5919000, 0xE59B8004, 0xE1590008}, {"ldr r9, [r1]", "ldr r8, [r11, #4]", "cmp r9, r8"}},
    {"cmp 5, r0", {0xE3A09005, 0xE1590000}, {"mov r9, #5", "cmp r9, r0"}},
    {"neg r1", {0xE1E01001}, {"mvn r1, r1"}},
    {"neg [r1]", {0xE591A000, 0xE1E0A00A, 0xE581A000}, {"ldr r10, [r1]", "mvn r10, r10", "str r10, [r1]"}},
    {"push r1", {0xE92D0002}, {"stmdb sp!, {r1}"}},
    {"push 5", {0xE3A0A005, 0xE92D0400}, {"mov r10, #5", "stmdb sp!, {r10}"}},
    {"pop r2", {0xE8BD0004}, {"ldm sp!, {r2}"}},
    {"pop [r1]", {0xE8BD0400, 0xE581A000}, {"ldm sp!, {r10}", "str r10, [r1]"}},
    {"pushad", {0xE10F4000, 0xE92D181F}, {"mrs r4, apsr", "push {r0, r1, r2, r3, r4, r11, r12}"}},
    {"popad", {0xE8BD181F, 0xE129F004}, {"pop {r0, r1, r2, r3, r4, r11, r12}", "msr cpsr_fc, r4"}},
    {"zalpull", {0xE10F4000, 0xE92D181E, 0xE92D1800, 0xE1A0E00F, 0xE59BF004, 0xE8BD1800, 0xE8BD181E, 0xE129F004},
     {"mrs r4, apsr", "push {r1, r2, r3, r4, r11, r12}", "push {r11, r12}", "mov lr, pc", "ldr pc, [r11, #4]",
      "pop {r11, r12}", "pop {r1, r2, r3, r4, r11, r12}", "msr cpsr_fc, r4"}},
    {"div r0, r1", {0xE92D1800, 0xE1A0E00F, 0xE59BF004, 0xE8BD1800},
     {"push {r11, r12}", "mov lr, pc", "ldr pc, [r11, #4]", "pop {r11, r12}"}},
    {":L\njmp L", {0xEAFFFFFE}, {"b #0x10002c"}},
    {"jeq L2\n:L2", {0x0AFFFFFF}, {"beq #0x100030"}},
    {"jne L2\nmov r0, r1\n:L2", {0x1A000000, 0xE1A00001}, {"bne #0x100034", "mov r0, r1"}},
};

// Disassembles each word on its own at its address, so branch targets print as absolute addresses.
// A word capstone cannot decode becomes "(undefined)", which keeps both vectors the same length
// for comparison.
std::vector<std::string> disassemble(const std::vector<uint32_t>& words, uint32_t address) {
    csh handle;
    EXPECT_EQ(cs_open(CS_ARCH_ARM, CS_MODE_ARM, &handle), CS_ERR_OK);
    // Registers print by number rather than by alias, which matches rows such as "mov r12, sp" and
    // "ldr r0, [r11, #4]".
    cs_option(handle, CS_OPT_SYNTAX, CS_OPT_SYNTAX_NOREGNAME);
    std::vector<std::string> out;
    for (size_t i = 0; i < words.size(); ++i) {
        cs_insn* insn = nullptr;
        // The word's bytes are read in host order and capstone runs in little-endian ARM mode, so
        // the words decode as intended on a little-endian host.
        size_t n = cs_disasm(handle, reinterpret_cast<const uint8_t*>(&words[i]), 4, address + 4 * i, 1, &insn);
        out.push_back(n == 1 ? std::string(insn[0].mnemonic) + " " + insn[0].op_str : "(undefined)");
        if (n) cs_free(insn, n);
    }
    cs_close(&handle);
    return out;
}

// Each row is assembled after a :MAIN label. Only the body between the prologue and the epilogue
// is compared; the frame itself is checked once, in MainFrameAndPool.
TEST(AsmEncoding, GoldenWords) {
    for (const Row& row : kRows) {
        Assembly a = assemble_text(std::string(":MAIN\n") + row.source);
        // EXPECT rather than ASSERT, so one bad row still lets the remaining rows run and report.
        EXPECT_EQ(a.result.errors, 0) << row.source << "\n" << a.errors;
        EXPECT_EQ(a.body(), row.words) << row.source;
    }
}

// The golden words are the instructions they are meant to be.
TEST(AsmEncoding, DisassemblerAgrees) {
    for (const Row& row : kRows) {
        std::vector<std::string> expected(row.disassembly.begin(), row.disassembly.end());
        // Rows decode at kTestBase + 44, the first word after the 11-word prologue, so branch
        // targets match where the body sits. For example, ":L\njmp L" at 0x10002c branches to
        // itself.
        EXPECT_EQ(disassemble(row.words, kTestBase + 44), expected) << row.source;
    }
}

TEST(AsmEncoding, MainFrameAndPool) {
    // Neither 257 nor 0x12345 fits an ARM immediate, so both go to the pool; 257 is used twice and
    // must share one slot.
    Assembly a = assemble_text(":MAIN\nmov r0, 257\nmov r1, 0x12345\nmov r2, 257");
    ASSERT_EQ(a.result.errors, 0) << a.errors;
    // The pool starts right after the code. The prologue builds its address one byte at a time
    // from the top byte down, so four of the expected words are computed from code_bytes.
    uint32_t pool = kTestBase + a.result.code_bytes;
    std::vector<uint32_t> head(a.words.begin(), a.words.begin() + 11);
    std::vector<uint32_t> expected = {0xE92D5FFF, 0xE1A0C00D, 0xE3A00000, 0xE3A01000, 0xE3A02000, 0xE3A03000,
                                      0xE3A0B400 + (pool >> 24), 0xE38BB800 + ((pool >> 16) & 0xFF),
                                      0xE38BBC00 + ((pool >> 8) & 0xFF), 0xE38BB000 + (pool & 0xFF), 0xE59BF000};
    EXPECT_EQ(head, expected);
    // The last two code words are the pair that also ends MAIN in FunctionsParametersAndLocals.
    EXPECT_EQ(a.word(a.result.code_bytes / 4 - 2), 0xE1A0D00Cu);
    EXPECT_EQ(a.word(a.result.code_bytes / 4 - 1), 0xE8BD9FFFu);
    // From the end backwards: the entry, then 257 (its last use), then 0x12345.
    EXPECT_EQ(a.pool(), (std::vector<uint32_t>{kTestBase + 44, 257, 0x12345}));
    // The offsets follow the pool order: 257 at offset 4 and 0x12345 at offset 8, so the first and
    // third moves load the same slot.
    EXPECT_EQ(a.body(), (std::vector<uint32_t>{0xE59B0004, 0xE59B1008, 0xE59B2004}));
}

// F has two parameters and two zero-initialised locals. MAIN pushes r1 and 5 as arguments and then
// calls F.
TEST(AsmEncoding, FunctionsParametersAndLocals) {
    Assembly a = assemble_text(
        "!F(a, b)\n"
        "var x, y\n"
        "mov r0, a\n"
        "mov y, b\n"
        "ret\n"
        ":MAIN\n"
        "jsr F(r1, 5)\n");
    ASSERT_EQ(a.result.errors, 0) << a.errors;
    // Runs from after the prologue to the end of the code: F first, then MAIN's body and its
    // epilogue.
    std::vector<uint32_t> code(a.words.begin() + 11, a.words.begin() + a.result.code_bytes / 4);
    // Parameters sit at positive offsets from r12 and locals at negative ones. a, pushed first, is
    // at +12 and b is at +8; x is at -4 and y at -8.
    std::vector<uint32_t> expected = {
        0xE92D5000, 0xE1A0C00D,               // F: STMFD sp!, {r12, lr}; MOV r12, sp
        0xE24DD008,                           // SUB sp, sp, #8 (two locals)
        0xE3A0A000, 0xE50CA004,               // x = 0
        0xE3A0A000, 0xE50CA008,               // y = 0
        0xE59C000C,                           // LDR r0, [r12, #12]   (a: first of two parameters)
        0xE59C9008, 0xE50C9008,               // LDR r9, [r12, #8]; STR r9, [r12, #-8]
        0xE1A0D00C, 0xE8BD9000,               // ret
        0xE92D0002,                           // MAIN: push r1
        0xE3A0A005, 0xE92D0400,               // push 5
        0xE1A0E00F,                           // MOV lr, pc
        0xEBFFFFEE,                           // BL F
        0xE1A0D00C, 0xE8BD9FFF};
    EXPECT_EQ(code, expected);
    // The entry lands after the 11 prologue words and F's 12 words, at MAIN's first push.
    EXPECT_EQ(a.pool().front(), kTestBase + 4 * (11 + 12));   // entry: the MAIN label
}

}  // namespace
}  // namespace zal::test
