// Inline assembler speed: assembling a 2,000-line source, and a tight ARM
// loop of 100 million instructions on the emulated core (instructions per
// second). Build with: ninja -C build asm_bench
#include <chrono>
#include <cstdio>
#include <string>

#include "asm/arm_machine.h"
#include "asm/assembler.h"
#include "asm/code_blocks.h"
#include "compiler/compile_load.h"
#include "compiler/defines.h"
#include "compiler/preprocessor.h"
#include "platform/arena.h"

using namespace zal;
using namespace zal::armasm;

namespace {

// Wall-clock seconds since t0, as a fraction, from the steady clock, so the assembly times are not
// disturbed by clock adjustments.
double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// 2,000 lines: functions with parameters and locals, loops, memory
// operands, literals and runtime calls.
std::string big_source() {
    std::string s;
    int lines = 0;
    // The counter advances by 16 per function, so functions are added until it reaches 1,900 (119
    // functions, as 16 x 119 = 1,904); each function compares with a different constant, f times
    // 7919.
    for (int f = 0; lines < 1900; ++f) {
        s += "!F" + std::to_string(f) + "(a, b)\nvar x, y\n";
        s += ":LOOP\nmov x, a\nadd x, b\nmov r0, [r1 + 8]\nmov [r2 - 4], r0\nmul r0, 12345\n";
        s += "cmp r0, " + std::to_string(f * 7919) + "\njne LOOP\nzalpush r0\nmov byte r3, [r1]\n";
        s += "xor r0, 0xFF00\nmov y, x\nret\n";
        lines += 16;
    }
    s += ":MAIN\n";
    // The MAIN label takes one count, and then jsr lines fill the counter up to 2,000, which gives
    // 95 calls to F0.
    for (++lines; lines < 2000; ++lines) s += "jsr F0(r0, 5)\n";
    return s;
}

// Service handler for run_code: it ignores the service number and its arguments and always lets
// the machine continue.
TrapOutcome no_services(uint32_t, uint32_t*, MachineFault*) { return TrapOutcome::Continue; }

}  // namespace

int main() {
    std::string source = big_source();
    CodeBlock* block = create_code_block(1 << 20);
    AsmEnvironment env;
    // Services map to trap addresses 4 bytes apart, so a service whose value is 3 maps to
    // kServiceTrapBase + 12.
    env.service_address = [](Service s) { return kServiceTrapBase + 4 * static_cast<uint32_t>(s); };
    // These lambdas hold the block pointer by value, so they must be bound again whenever a new
    // block replaces it.
    env.keep_text = [block](const std::string& t) { return keep_text(block, t); };
    env.scratch_word = [block] { return scratch_word(block); };
    double best = 1e9;
    for (int run = 0; run < 20; ++run) {
        auto t0 = std::chrono::steady_clock::now();
        // A fresh scanner state and diagnostics are made on every run, so each timed run includes
        // scanning as well as assembly.
        Diagnostics diag;
        diag.publish_error_text = nullptr;
        CompileLoad load;
        load.diag = &diag;
        scan_assembler_text(load, source);
        // The block's start is an integer address; it is turned into a pointer so that the
        // assembler writes the code straight into the block.
        auto* memory = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(block->start));
        AsmResult r = assemble(load.tokens, diag, memory, block->start, block->size, env, false);
        release_load_defines();
        double t = seconds_since(t0);
        // A failed assembly ends the benchmark with the error text and exit status 1, instead of
        // reporting a time.
        if (r.errors) {
            std::printf("assembly failed: %s\n", diag.error_text.c_str());
            return 1;
        }
        if (t < best) best = t;
    }
    std::printf("assemble 2,000 lines: %.3f ms (best of 20)\n", best * 1000);
    free_code_block(block->start);

    // Two loops of 100 million instructions: one that compares with a
    // literal (a pool load every round: add, sub, ldr r8, cmp, bne), one
    // with registers only (add, sub, cmp, bne).
    const char* const loops[] = {
        ":MAIN\nmov r2, 20000000\n:L\nadd r0, r2\nsub r2, 1\ncmp r2, 0\njne L\n",
        ":MAIN\nmov r3, 0\nmov r2, 25000000\n:L\nadd r0, r2\nsub r2, 1\ncmp r2, r3\njne L\n",
    };
    const char* const names[] = {"with a pool load", "registers only"};
    for (int i = 0; i < 2; ++i) {
        // Each loop gets its own 4 KiB block; the old block was freed, so keep_text and
        // scratch_word are bound to the new one.
        block = create_code_block(4096);
        env.keep_text = [block](const std::string& t) { return keep_text(block, t); };
        env.scratch_word = [block] { return scratch_word(block); };
        Diagnostics diag;
        diag.publish_error_text = nullptr;
        CompileLoad load;
        load.diag = &diag;
        scan_assembler_text(load, loops[i]);
        assemble(load.tokens, diag, reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(block->start)), block->start,
                 block->size, env, false);
        release_load_defines();
        // The block must be made executable before run_code enters it at its start address.
        make_executable(block);
        best = 1e9;
        uint64_t instructions = 0;
        for (int run = 0; run < 5; ++run) {
            auto t0 = std::chrono::steady_clock::now();
            MachineResult r = run_code(block->start, no_services);
            double t = seconds_since(t0);
            // A fault prints its code and address and ends with status 1.
            if (r.faulted) {
                std::printf("loop faulted: %08x at %08x\n", r.fault.code, r.fault.address);
                return 1;
            }
            instructions = r.instructions;
            if (t < best) best = t;
        }
        // The rate is the instruction count over the best time: 100 million instructions in 0.5 s
        // would show 200.
        std::printf("ARM loop, %s: %llu instructions in %.3f s (best of 5): %.0f million instructions per second\n",
                    names[i], static_cast<unsigned long long>(instructions), best, instructions / best / 1e6);
        free_code_block(block->start);
    }
    return 0;
}
