// The runtime services machine code calls through trap addresses: the
// parameter stack, ZAL procedures and built-ins, the debug log, pixels of
// the game display, division and shifts, and the debugger's frames.
#include <cstring>
#include <string>

#include "asm/arm_machine.h"
#include "asm/asm_services.h"
#include "asm/assembler.h"
#include "asm/machine_frames.h"
#include "vm/debug_log.h"
#include "platform/arena.h"
#include "platform/numtext.h"
#include "registry/registry.h"
#include "vm/app_record.h"
#include "vm/fault_guard.h"
#include "vm/machine.h"

namespace zal::armasm {

namespace {

// A zero-terminated text the code passes by address, bounded by the arena
// block it lies in; empty when the address is no live block.
std::string text_at(uint32_t address) {
    // The address is read as a text only if it lies in a live arena block; the length is capped at
    // the block's end, so a text without a terminator stops there.
    const char* p = static_cast<const char*>(arena::pointer_from(address));
    void* start = nullptr;
    size_t size = 0;
    if (!p || !arena::block_containing(p, &start, &size)) return {};
    const char* end = static_cast<const char*>(start) + size;
    return std::string(p, strnlen(p, static_cast<size_t>(end - p)));
}

void forget_temporaries_of(void* block) {
    App* app = vm.app;
    // Walks from the newest temporary to the oldest, unlinking each non-object entry for this
    // block so it leaves the app's temporaries list.
    for (Temporary* t = app->temporaries; t;) {
        Temporary* older = t->older;
        if (t->block == block && !t->is_object) {
            if (t->newer) t->newer->older = t->older; else app->temporaries = t->older;
            if (t->older) t->older->newer = t->newer;
            arena::free(t);
        }
        t = older;
    }
}

uint32_t pull_value() {
    Cell* c = pop_cell();
    // A nonzero number wins; a zero number passes the cell's text address, or 0 when there is
    // none.
    if (c->number != 0) return static_cast<uint32_t>(to_int64(c->number));
    if (!c->data) return 0;
    forget_temporaries_of(c->data);
    c->temp_blocks = nullptr;   // the text now belongs to the code that pulled it
    return arena::address_of(c->data);
}

void call_builtin(const char* name) {
    int index = registry_lookup_name(name);
    // Unknown or handler-less built-ins are skipped silently, leaving the stack as it is.
    if (index == kRegistryNotFound) return;
    Handler h = registry_entry(index).handler;
    if (h) h(vm.node);
}

bool run_zal_procedure(uint32_t app_address, uint32_t node_address) {
    App* app = static_cast<App*>(arena::pointer_from(app_address));
    Node* start = static_cast<Node*>(arena::pointer_from(node_address));
    App* owner = nullptr;
    // The app must be loaded and the node must start one of its own procedures; otherwise the
    // caller faults at the node address.
    if (!app_is_loaded(app) || !procedure_of_start(start, &owner) || owner != app) return false;
    run_procedure(app, start, nullptr);
    return true;
}

TrapOutcome dispatch(uint32_t address, uint32_t r[4], MachineFault* fault) {
    if (address < kServiceTrapBase) {
        // Built-in traps are 4 bytes apart from kTrapBase: 0xFFF00010 runs registry entry 4.
        int index = static_cast<int>((address - kTrapBase) / 4);
        if (!registry_valid_index(index) || !registry_entry(index).handler) {
            *fault = {kAccessViolation, address};
            return TrapOutcome::Fault;
        }
        registry_entry(index).handler(vm.node);
        return TrapOutcome::Continue;
    }
    // Service traps follow the same spacing from kServiceTrapBase.
    auto s = static_cast<Service>((address - kServiceTrapBase) / 4);
    switch (s) {
    case Service::PushInteger: push_number(static_cast<double>(r[0])); break;
    case Service::Pull: r[0] = pull_value(); break;
    case Service::LogText: debug_log_write(text_at(r[0])); break;
    case Service::LogNumber: debug_log_write(number_to_text(static_cast<double>(r[0]))); break;
    case Service::SetPixel:
        push_number(static_cast<int32_t>(r[0]));
        push_number(static_cast<int32_t>(r[1]));
        // The first two values are passed as signed; the third keeps only its low 16 bits.
        push_number(r[2] & 0xFFFF);
        call_builtin("g_setpixel");
        break;
    case Service::GetPixel: {
        Cell* before = vm.app->stack_top;
        push_number(static_cast<int32_t>(r[0]));
        push_number(static_cast<int32_t>(r[1]));
        call_builtin("g_getpixel");
        // Returns 0 when g_getpixel pushed nothing.
        r[0] = vm.app->stack_top != before ? static_cast<uint32_t>(to_int64(pop_cell()->number)) : 0;
        break;
    }
    case Service::BeginScene: call_builtin("g_beginscene"); break;
    case Service::Update: call_builtin("g_update"); break;
    case Service::Divide: {
        auto a = static_cast<int32_t>(r[0]), b = static_cast<int32_t>(r[1]);
        if (b == 0) {
            *fault = {kIntegerDivideByZero, address};
            return TrapOutcome::Fault;
        }
        // Division truncates toward zero; INT32_MIN / -1 would overflow, so r0 is left as
        // INT32_MIN.
        r[0] = (a == INT32_MIN && b == -1) ? r[0] : static_cast<uint32_t>(a / b);
        break;
    }
    case Service::ShiftLeft:
    case Service::ShiftRight: {
        // Only the low byte counts, and 32 or more gives 0: a count of 0x120 has low byte 0x20, so
        // the result is 0.
        uint32_t count = r[1] & 0xFF;
        r[0] = count >= 32 ? 0 : s == Service::ShiftLeft ? r[0] << count : r[0] >> count;
        break;
    }
    case Service::RunProcedure:
        if (!run_zal_procedure(r[0], r[1])) {
            *fault = {kAccessViolation, r[1]};
            return TrapOutcome::Fault;
        }
        break;
    case Service::PushFrame: push_machine_frame(text_at(r[1])); break;
    case Service::PopFrame: pop_machine_frame(); break;
    case Service::LineHook:
        if (g_asm_debug_hooks.line_hook) g_asm_debug_hooks.line_hook(text_at(r[2]).c_str(), static_cast<int>(r[1]));
        break;
    case Service::ProfilePoint:
        if (g_asm_debug_hooks.profile_point)
            g_asm_debug_hooks.profile_point(static_cast<int>(r[0]), text_at(r[1]).c_str());
        break;
    // Any other service number faults as an access violation at the trap address.
    default:
        *fault = {kAccessViolation, address};
        return TrapOutcome::Fault;
    }
    return TrapOutcome::Continue;
}

}  // namespace

// A fault inside a service (a built-in's routine, a callback) ends the
// machine code with that fault instead of leaving the emulator through a
// long jump.
__attribute__((noinline)) TrapOutcome handle_trap(uint32_t address, uint32_t r[4], MachineFault* fault) {
    GuardFrame frame;
    frame.outer = t_guard;
    t_guard = &frame;
    // A long jump from raise_machine_fault inside the service lands here; the outer guard is
    // restored and the recorded fault goes back to the emulator.
    if (ZAL_GUARD_SET(frame) != 0) {
        t_guard = frame.outer;
        fault->code = t_last_fault.code;
        fault->address = static_cast<uint32_t>(t_last_fault.address);
        return TrapOutcome::Fault;
    }
    TrapOutcome outcome = dispatch(address, r, fault);
    t_guard = frame.outer;
    // A stop requested during the service ends the machine code even when the service itself
    // succeeded.
    if (outcome == TrapOutcome::Continue && vm.stop) return TrapOutcome::Stop;
    return outcome;
}

// Service number 3 gives kServiceTrapBase + 12; dispatch reverses the same arithmetic.
uint32_t service_address(Service s) { return kServiceTrapBase + 4 * static_cast<uint32_t>(s); }

}  // namespace zal::armasm
