// The engine behind run_code: one emulator per nesting depth, each with
// the arena's committed part mapped read-write, executable code blocks
// read-execute, a stack and the trap pages.
#include "asm/arm_machine.h"

#include <sys/mman.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "asm/code_blocks.h"
#include "asm/unicorn_api.h"
#include "platform/arena.h"
#include "platform/arena_layout.h"

namespace zal::armasm {

namespace {

// The emulator library, loaded with the first engine.
const UnicornApi* g_uc = nullptr;

// Every word of the trap pages is filled with this instruction, so a call to any trap address runs
// the trap hook first and then returns straight to the caller's lr.
constexpr uint32_t kReturnToCaller = 0xE1A0F00E;   // MOV pc, lr

// One emulator with its host-side stack and trap pages; run_code picks the one at the current
// depth and points handler, result and budget at the call in progress.
struct Engine {
    uc_engine* uc = nullptr;
    void* stack = nullptr;
    void* traps = nullptr;
    // Bytes of the arena mapped into this emulator from region_start(); inside a call it only
    // grows, and sync_memory resets it to 0 when it remaps at entry.
    uint64_t mapped_bytes = 0;
    // The code_block_generation() value whose executable-block protections were last applied; a
    // different current value triggers re-protection.
    uint64_t generation = 0;
    // The call in progress.
    TrapHandler handler = nullptr;
    // Points at run_code's local result, so run_code clears it when the call returns.
    MachineResult* result = nullptr;
    uint64_t budget = 0;
};

// The engines live to the end of the process; they are closed then.
struct Engines {
    std::vector<std::unique_ptr<Engine>> list;
    ~Engines() {
        for (auto& e : list) {
            if (e->uc) g_uc->close(e->uc);
            if (e->stack && e->stack != MAP_FAILED) munmap(e->stack, kStackBytes);
            if (e->traps && e->traps != MAP_FAILED) munmap(e->traps, kTrapBytes);
        }
    }
};
Engines g_engine_list;
std::vector<std::unique_ptr<Engine>>& g_engines = g_engine_list.list;
// Index of the engine the next run_code uses; it stays at most g_engines.size(), so a newly made
// engine is pushed exactly at index g_depth.
int g_depth = 0;
uint64_t g_budget = 0;

uint64_t committed_arena_bytes() {
    using namespace arena::detail;
    return uint64_t(g_region.committed) << kSegmentShift;
}

// Maps arena segments committed since the last look and re-applies the
// code pages' protections when blocks came or went. At the start of a call
// the arena is mapped afresh, so the regions that protection changes split
// off do not pile up; inside a service (the code is running) only the
// protections change.
void sync_memory(Engine& e, bool at_entry) {
    auto base = reinterpret_cast<uintptr_t>(arena::region_start());
    if (base == 0) return;
    uint64_t committed = committed_arena_bytes();
    uint64_t generation = code_block_generation();
    bool changed = generation != e.generation;
    // At entry a new generation drops the whole mapping, so the map below recreates it in one
    // piece with plain read-write protection.
    if (changed && at_entry && e.mapped_bytes > 0) {
        g_uc->mem_unmap(e.uc, base, e.mapped_bytes);
        e.mapped_bytes = 0;
    }
    // Only the newly committed tail is mapped, at the same addresses as in the host and backed by
    // the host's own pages.
    if (committed > e.mapped_bytes) {
        g_uc->mem_map_ptr(e.uc, base + e.mapped_bytes, committed - e.mapped_bytes, UC_PROT_READ | UC_PROT_WRITE,
                       reinterpret_cast<void*>(base + e.mapped_bytes));
        e.mapped_bytes = committed;
        changed = true;
    }
    if (!changed) return;
    e.generation = generation;
    // Inside a service the mapping stays, so everything is first reset to read-write, which strips
    // execute rights from blocks that were freed.
    if (!at_entry) g_uc->mem_protect(e.uc, base, e.mapped_bytes, UC_PROT_READ | UC_PROT_WRITE);
    for (const CodeBlock* b : executable_blocks())
        if (b->start + uint64_t(b->page_bytes) <= base + e.mapped_bytes)
            g_uc->mem_protect(e.uc, b->start, b->page_bytes, UC_PROT_READ | UC_PROT_EXEC);
    // Code written since the last translation must not run from stale blocks.
    g_uc->ctl(e.uc, UC_CTL_WRITE(UC_CTL_TB_REMOVE_CACHE, 2), uint64_t(base), uint64_t(base + e.mapped_bytes));
}

void on_trap(uc_engine* uc, uint64_t address, uint32_t, void* user) {
    Engine& e = *static_cast<Engine*>(user);
    // The return trap is emu_start's stop address, not a service, so the handler is not called for
    // it.
    if (address == kReturnTrap) return;
    static const int regs_ids[4] = {UC_ARM_REG_R0, UC_ARM_REG_R1, UC_ARM_REG_R2, UC_ARM_REG_R3};
    uint32_t regs[4];
    // r0-r3 go to the handler and are written back afterwards, so the values it stores reach the
    // code when the trap's return instruction runs.
    for (int i = 0; i < 4; ++i) g_uc->reg_read(uc, regs_ids[i], &regs[i]);
    MachineFault fault;
    TrapOutcome outcome = e.handler(static_cast<uint32_t>(address), regs, &fault);
    for (int i = 0; i < 4; ++i) g_uc->reg_write(uc, regs_ids[i], &regs[i]);
    if (outcome == TrapOutcome::Fault) {
        e.result->faulted = true;
        e.result->fault = fault;
        g_uc->emu_stop(uc);
    } else if (outcome == TrapOutcome::Stop) {
        e.result->stopped = true;
        g_uc->emu_stop(uc);
    } else {
        // A service may have committed more arena or made or freed code blocks, so the mapping is
        // brought up to date before the code resumes.
        sync_memory(e, false);
    }
}

void on_block(uc_engine* uc, uint64_t address, uint32_t size, void* user) {
    Engine& e = *static_cast<Engine*>(user);
    // Each ARM-state instruction is 4 bytes and a block is counted when it is entered, so a
    // 12-byte block adds 3 even if it faults partway through.
    e.result->instructions += size / 4;
    if (e.result->instructions > e.budget && !e.result->faulted) {
        e.result->faulted = true;
        e.result->fault = {kBudgetExhausted, static_cast<uint32_t>(address)};
        g_uc->emu_stop(uc);
    }
}

bool on_bad_access(uc_engine*, uc_mem_type, uint64_t address, int, int64_t, void* user) {
    Engine& e = *static_cast<Engine*>(user);
    if (!e.result->faulted) {
        e.result->faulted = true;
        e.result->fault = {kAccessViolation, static_cast<uint32_t>(address)};
    }
    // Returning false makes emu_start fail; run_code keeps this fault and its address because
    // faulted is already set.
    return false;
}

Engine* make_engine() {
    // The emulator library is loaded by the first engine made; if it cannot be loaded no engine
    // exists and run_code reports an access violation at the entry.
    if (!g_uc && !(g_uc = unicorn_api())) return nullptr;
    auto e = std::make_unique<Engine>();
    if (g_uc->open(UC_ARCH_ARM, UC_MODE_ARM, &e->uc) != UC_ERR_OK) return nullptr;
    g_uc->ctl(e->uc, UC_CTL_WRITE(UC_CTL_CPU_MODEL, 1), int(UC_CPU_ARM_926));
    e->stack = mmap(nullptr, kStackBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    e->traps = mmap(nullptr, kTrapBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (e->stack == MAP_FAILED || e->traps == MAP_FAILED) return nullptr;
    auto* words = static_cast<uint32_t*>(e->traps);
    for (uint32_t i = 0; i < kTrapBytes / 4; ++i) words[i] = kReturnToCaller;
    g_uc->mem_map_ptr(e->uc, kStackTop - kStackBytes, kStackBytes, UC_PROT_READ | UC_PROT_WRITE, e->stack);
    g_uc->mem_map_ptr(e->uc, kTrapBase, kTrapBytes, UC_PROT_READ | UC_PROT_EXEC, e->traps);
    uc_hook hook;
    g_uc->hook_add(e->uc, &hook, UC_HOOK_CODE, reinterpret_cast<void*>(on_trap), e.get(), kTrapBase,
                uint64_t(kTrapBase) + kTrapBytes - 1);
    // Unicorn treats a begin address above the end as the whole address space, so the block and
    // bad-access hooks cover every address.
    g_uc->hook_add(e->uc, &hook, UC_HOOK_BLOCK, reinterpret_cast<void*>(on_block), e.get(), 1, 0);
    g_uc->hook_add(e->uc, &hook, UC_HOOK_MEM_UNMAPPED | UC_HOOK_MEM_PROT, reinterpret_cast<void*>(on_bad_access),
                e.get(), 1, 0);
    g_engines.push_back(std::move(e));
    return g_engines.back().get();
}

}  // namespace

// 0 clears the budget, so the next instruction_budget() call reads the default and ZAL_ASM_BUDGET
// again.
void set_instruction_budget(uint64_t instructions) { g_budget = instructions; }

uint64_t instruction_budget() {
    if (g_budget == 0) {
        g_budget = kDefaultInstructionBudget;
        if (const char* text = std::getenv("ZAL_ASM_BUDGET")) {
            unsigned long long v = std::strtoull(text, nullptr, 10);
            if (v > 0) g_budget = v;
        }
    }
    return g_budget;
}

MachineResult run_code(uint32_t entry, TrapHandler handler) {
    MachineResult result;
    Engine* e = g_depth < static_cast<int>(g_engines.size()) ? g_engines[g_depth].get() : make_engine();
    if (!e) {
        result.faulted = true;
        result.fault = {kAccessViolation, entry};
        return result;
    }
    e->handler = handler;
    e->result = &result;
    e->budget = instruction_budget();
    sync_memory(*e, true);
    uint32_t zero = 0;
    for (int r = UC_ARM_REG_R0; r <= UC_ARM_REG_R12; ++r) g_uc->reg_write(e->uc, r, &zero);
    uint32_t sp = kStackTop, lr = kReturnTrap;
    g_uc->reg_write(e->uc, UC_ARM_REG_SP, &sp);
    g_uc->reg_write(e->uc, UC_ARM_REG_LR, &lr);
    // The depth is raised before emu_start so a run_code from inside a trap handler takes the next
    // engine instead of this one.
    ++g_depth;
    uc_err err = g_uc->emu_start(e->uc, entry, kReturnTrap, 0, 0);
    --g_depth;
    // An error with no recorded fault is classed by the emulator's error code and placed at the
    // current pc.
    if (err != UC_ERR_OK && !result.faulted) {
        uint32_t pc = 0;
        g_uc->reg_read(e->uc, UC_ARM_REG_PC, &pc);
        result.faulted = true;
        bool instruction = err == UC_ERR_INSN_INVALID || err == UC_ERR_EXCEPTION;
        result.fault = {instruction ? kIllegalInstruction : kAccessViolation, pc};
    }
    e->handler = nullptr;
    e->result = nullptr;
    return result;
}

}  // namespace zal::armasm
