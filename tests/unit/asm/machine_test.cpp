// Code blocks on the emulated core: shared memory, traps, the instruction
// budget, and random sources assembled and run without harming the runtime.
#include <gtest/gtest.h>

#include <random>

#include "asm/arm_machine.h"
#include "asm/code_blocks.h"
#include "asm/machine_frames.h"
#include "asm/register_file.h"
#include "asm_fixture.h"
#include "platform/arena.h"

namespace zal::test {
namespace {

using namespace armasm;

// Owns the block it built and frees it by start address on destruction, so every exit path
// releases it, including returns from a failed ASSERT.
struct Program {
    CodeBlock* block = nullptr;
    int errors = 0;
    ~Program() {
        if (block) free_code_block(block->start);
    }
};

// Assembles into a real code block; V$ names `variable`.
void build(Program& p, const std::string& source, uint32_t variable, size_t size = 4096, bool debugger = false) {
    Diagnostics diag;
    diag.publish_error_text = nullptr;
    CompileLoad load;
    load.diag = &diag;
    scan_assembler_text(load, source);
    p.block = create_code_block(size);
    ASSERT_NE(p.block, nullptr);
    AsmEnvironment env;
    // The address is written before the name is checked, so any other name also receives variable
    // but reports failure.
    env.variable_address = [variable](const std::string& name, uint32_t* address) {
        *address = variable;
        return name == "V$";
    };
    // Services resolve to trap addresses 4 bytes apart; the handler given to run_code tells them
    // apart by address.
    env.service_address = [](Service s) { return kServiceTrapBase + 4 * static_cast<uint32_t>(s); };
    env.debugger = debugger;
    env.line_base = 100;
    env.file_text = "prog.zal";
    env.register_file = arena::address_of(register_file());
    CodeBlock* block = p.block;
    // Kept texts and the scratch word live inside the block itself, so they are freed with it.
    env.keep_text = [block](const std::string& text) { return keep_text(block, text); };
    env.scratch_word = [block] { return scratch_word(block); };
    auto* memory = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(block->start));
    AsmResult r = assemble(load.tokens, diag, memory, block->start, block->size, env, false);
    release_load_defines();
    p.errors = r.errors;
    // Only a block without errors is made executable; every test checks errors before running.
    if (r.errors == 0) make_executable(block);
}

// Shared between the handler and the tests, so a test clears it before any run whose pushes it
// reads.
std::vector<uint32_t> g_pushed;
// Records r0 on each PushInteger trap and answers every Pull trap with 1234 in r0.
TrapOutcome record_pushes(uint32_t address, uint32_t regs[4], MachineFault*) {
    if (address == kServiceTrapBase + 4 * static_cast<uint32_t>(Service::PushInteger)) g_pushed.push_back(regs[0]);
    if (address == kServiceTrapBase + 4 * static_cast<uint32_t>(Service::Pull)) regs[0] = 1234;
    return TrapOutcome::Continue;
}

// Adds 100 down to 1 into r0 and stores the total through V$ into arena memory: 100 * 101 / 2 =
// 5050.
TEST(AsmMachine, CodeWritesProgramMemoryInPlace) {
    auto* word = static_cast<uint32_t*>(arena::alloc(nullptr, 4));
    Program p;
    build(p, ":MAIN\nmov r0, 0\nmov r1, 100\n:L\nadd r0, r1\nsub r1, 1\ncmp r1, 0\njne L\nmov V$, r0",
          arena::address_of(word));
    ASSERT_EQ(p.errors, 0);
    MachineResult r = run_code(p.block->start, record_pushes);
    EXPECT_FALSE(r.faulted);
    EXPECT_EQ(*word, 5050u);
    arena::free(word);
}

TEST(AsmMachine, TrapsSeeAndSetRegistersAndFlagsSurviveCalls) {
    auto* word = static_cast<uint32_t*>(arena::alloc(nullptr, 4));
    Program p;
    // The compare's result must survive the runtime call between it and the jump.
    build(p, ":MAIN\nmov r1, 5\nzalpush r1\ncmp r1, 5\nzalpull\njne SKIP\nmov V$, r0\n:SKIP",
          arena::address_of(word));
    ASSERT_EQ(p.errors, 0);
    g_pushed.clear();
    // zalpush hands 5 to PushInteger and zalpull's trap sets r0 to 1234. Because 5 equals 5, jne
    // falls through only if the flags survived, and V$ then gets 1234.
    MachineResult r = run_code(p.block->start, record_pushes);
    EXPECT_FALSE(r.faulted);
    EXPECT_EQ(g_pushed, std::vector<uint32_t>{5});
    EXPECT_EQ(*word, 1234u);
    arena::free(word);
}

// An endless jump loop: with a budget of one million instructions, the run must stop with
// kBudgetExhausted rather than hang.
TEST(AsmMachine, ARunawayLoopEndsAtTheBudget) {
    Program p;
    build(p, ":MAIN\n:SPIN\njmp SPIN", 0);
    ASSERT_EQ(p.errors, 0);
    uint64_t saved = instruction_budget();
    set_instruction_budget(1'000'000);
    MachineResult r = run_code(p.block->start, record_pushes);
    // The saved budget is restored right after the run, before any check, so later tests get their
    // usual limit.
    set_instruction_budget(saved);
    EXPECT_TRUE(r.faulted);
    EXPECT_EQ(r.fault.code, kBudgetExhausted);
}

TEST(AsmMachine, CodeCannotWriteItsOwnBlock) {
    Program p;
    // Loads MAIN's own address and stores into it; the test requires the store into the code block
    // to fault with kAccessViolation.
    build(p, ":MAIN\nmov r0, MAIN\nmov [r0], r1", 0);
    ASSERT_EQ(p.errors, 0);
    MachineResult r = run_code(p.block->start, record_pushes);
    EXPECT_TRUE(r.faulted);
    EXPECT_EQ(r.fault.code, kAccessViolation);
}

TEST(AsmMachine, AFreedBlockIsNotRunFromStaleTranslations) {
    auto* word = static_cast<uint32_t*>(arena::alloc(nullptr, 4));
    // Each round builds, runs and frees a block that stores a different value. Reusing
    // translations from the first block would store 1 in the second round.
    for (uint32_t value : {1u, 2u}) {
        Program p;
        build(p, ":MAIN\nmov V$, " + std::to_string(value), arena::address_of(word));
        ASSERT_EQ(p.errors, 0);
        EXPECT_FALSE(run_code(p.block->start, record_pushes).faulted);
        EXPECT_EQ(*word, value);
    }
    arena::free(word);
}

std::vector<std::string> g_events;
// Logs frame pushes and pops. For each line hook it logs the line number from the trap's r1, the
// live r1 and the local count from the register file.
TrapOutcome record_debugger(uint32_t address, uint32_t regs[4], MachineFault*) {
    uint32_t service = (address - kServiceTrapBase) / 4;
    if (service == static_cast<uint32_t>(Service::LineHook)) {
        RegisterFile* f = register_file();
        g_events.push_back("line " + std::to_string(regs[1]) + " r1=" + std::to_string(f->registers[1]) +
                           " locals=" + std::to_string(f->count));
    } else if (service == static_cast<uint32_t>(Service::PushFrame)) {
        g_events.push_back("push");
    } else if (service == static_cast<uint32_t>(Service::PopFrame)) {
        g_events.push_back("pop");
    }
    return TrapOutcome::Continue;
}

// With the debugger link on, frames are pushed and popped and the line
// hook sees each instruction's line (the calling line plus its own) and the
// registers and locals as they are.
TEST(AsmMachine, DebuggerInstrumentation) {
    Program p;
    // The debugger link is on, and the block is 16 KB rather than the default 4096 bytes.
    build(p, "!F\nmov r0, r1\nret\n:MAIN\nvar x\nmov r1, 7\njsr F", 0, 16 * 1024, true);
    ASSERT_EQ(p.errors, 0);
    g_events.clear();
    EXPECT_FALSE(run_code(p.block->start, record_debugger).faulted);
    EXPECT_EQ(g_events, (std::vector<std::string>{"push", "line 106 r1=0 locals=1", "line 107 r1=7 locals=1", "push",
                                                  "line 102 r1=7 locals=0", "line 103 r1=7 locals=0", "pop", "pop"}));
}

// Random sources: the assembler must report or assemble each; what
// assembles must run to an end or a fault, never harm the runtime.
TEST(AsmFuzz, RandomSources) {
    // The operands include malformed tokens such as lone brackets, a comma and a dash, so parse
    // errors occur as well as valid forms.
    static const char* const operands[] = {"r0", "r1", "r2", "r3", "sp", "sf", "0", "1", "255", "257",
                                           "0xFF000000", "-", "V$", "\"txt\"", "[r0]", "[r1 + 4]", "[r2 - 8]",
                                           "[sf]", "[V$ + 2]", "[x]", "x", "L1", "MAIN", "[", "]", ",", "("};
    static const char* const mnemonics[] = {"mov", "mov byte", "mov word", "add", "sub", "and", "or", "xor",
                                            "mul", "cmp", "swp", "neg", "push", "pop", "jmp", "jne", "jsr",
                                            "div", "rol", "ror", "ret", "var", "pushad", "popad", "zalpush",
                                            "zalpull", "debug", "setpixel", "getpixel", "nonsense"};
    static const char* const heads[] = {":MAIN", ":L1", "!F", "!G(a, b)", "var x", "#DEASM", "@", "!"};
    auto* word = static_cast<uint32_t*>(arena::alloc(nullptr, 64));
    // A fixed seed makes the 1500 sources the same on every run, so any failure reproduces.
    std::mt19937 rng(20261215);
    uint64_t saved = instruction_budget();
    // A 100,000-instruction budget ends any loop a generated source forms.
    set_instruction_budget(100'000);
    int assembled = 0;
    for (int round = 0; round < 1500; ++round) {
        std::string source;
        int lines = 1 + static_cast<int>(rng() % 12);
        for (int l = 0; l < lines; ++l) {
            // About one line in four is a label, function header or directive; the rest are a
            // mnemonic with 0 to 3 operands.
            if (rng() % 4 == 0) {
                source += heads[rng() % std::size(heads)];
            } else {
                source += mnemonics[rng() % std::size(mnemonics)];
                int n = static_cast<int>(rng() % 4);
                for (int o = 0; o < n; ++o) source += std::string(o ? ", " : " ") + operands[rng() % std::size(operands)];
            }
            source += "\n";
        }
        Program p;
        // Block sizes from 256 to 2303 bytes also reach the too-small-buffer path.
        build(p, source, arena::address_of(word), 256 + (rng() % 2048));
        if (p.errors == 0) {
            ++assembled;
            // The outcome is ignored: a fault is acceptable, and only a crash of the test process
            // fails the test.
            run_code(p.block->start, record_pushes);
        }
    }
    set_instruction_budget(saved);
    arena::free(word);
    // At least one source must assemble, or the run step was never exercised.
    EXPECT_GT(assembled, 0);
}

}  // namespace
}  // namespace zal::test
