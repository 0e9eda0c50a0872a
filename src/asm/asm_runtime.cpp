// asm, doasm and callasm below the built-ins: the assembly of a program's
// source, the argument variables, and calls of code blocks.
#include "asm/asm_runtime.h"

#include <cstring>

#include "asm/asm_services.h"
#include "asm/assembler.h"
#include "asm/code_blocks.h"
#include "asm/machine_frames.h"
#include "asm/register_file.h"
#include "compiler/compile_load.h"
#include "vm/debug_log.h"
#include "compiler/defines.h"
#include "compiler/preprocessor.h"
#include "compiler/source_files.h"
#include "core/scope.h"
#include "core/var_names.h"
#include "debug/source_position.h"
#include "host/loader.h"
#include "host/loader_internal.h"
#include "host/settings.h"
#include "lib/cell_text.h"
#include "host/run_builtins.h"
#include "lib/lib_handlers.h"
#include "platform/arena.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "vm/fault_guard.h"
#include "vm/runtime_error.h"
#include "vm/vm_hooks.h"
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace zal::armasm {

namespace {

// Words AARGS$ can hold; store_arguments refuses more.
constexpr uint32_t kArgumentSlots = 128;

// A block variable of the current local scope (or one the program can see),
// made when missing or too small.
Var* argument_variable(const char* name, uint32_t bytes, int32_t type, uint32_t slots) {
    Var* v = find_variable(name);
    if (v) v = resolve_alias(v);
    // An existing variable is reused only when it owns a block at least as big as asked, so AARGS$
    // keeps its earlier contents between calls.
    if (v && v->data && (v->flags & VF_OWNS_DATA) && arena::block_size(v->data) >= long(bytes)) return v;
    if (!v) v = create_variable(vm.local_scope, name, true);
    if (!v) return nullptr;
    reset_variable(v, false, true);
    v->data = arena::alloc(heap_for_var(v), bytes);
    if (!v->data) return nullptr;
    v->flags |= VF_OWNS_DATA;
    v->elem_type = type;
    // With slots the variable becomes a one-dimensional array of that many elements; without them
    // it is a plain memory block.
    if (slots) {
        v->elem_count = slots;
        v->dims = 1;
        v->extents[0] = slots;
    } else {
        v->flags |= VF_MEMORY_BLOCK;
    }
    return v;
}

void ensure_argument_variables() {
    argument_variable("AARGS$", 4 * kArgumentSlots, ET_I32, kArgumentSlots);
    argument_variable("AARGSCOUNT$", 4, ET_I32, 0);
}

std::string expand_debug_template(const std::string& text) {
    // Only texts with a brace are evaluated, and only while an app is running; others come back
    // unchanged.
    if (text.find('{') == std::string::npos || !vm.app) return text;
    char* copy = new_temp_text(text.size());
    std::memcpy(copy, text.data(), text.size());
    Cell* before = vm.app->stack_top;
    push_cell(0, copy, nullptr, nullptr, 0);
    bi_evalstring(nullptr);
    // When evaluation leaves nothing on the stack, the original text is used.
    if (vm.app->stack_top == before) return text;
    Cell* c = pop_cell();
    std::string out = cell_text(c);
    drop_cell_blocks(c);
    return out;
}

// The procedure `zal NAME` calls when NAME is no built-in: the last one
// defined with that name.
ProcRecord* last_procedure_named(App* app, const std::string& name) {
    ProcRecord* found = nullptr;
    for (uint32_t i = 0; app && i < app->proc_count; ++i) {
        ProcRecord* p = app->procs[i];
        if (!p || !p->name) continue;
        std::string_view signature(p->name);
        // Names compare up to the '(' of the signature, so MAIN matches MAIN(0,0); later entries
        // overwrite earlier ones, so the last one wins.
        if (signature.substr(0, signature.find('(')) == name) found = p;
    }
    return found;
}

// The lower-cased base name of the calling node's source file (the
// application's own for the main file, the included file's for its code).
std::string calling_file_text() { return node_file_text(vm.app, vm.node); }

}  // namespace

uint32_t assemble_source(int64_t size, const std::string& source) {
    // The previous error is moved to the last-error slot and the error text cleared, so this
    // assembly starts with no error text.
    copy_error_to_lasterror();
    set_error_text(nullptr);
    ensure_argument_variables();

    Diagnostics diag = make_load_diagnostics(nullptr, false, false);
    CompileLoad load;
    load.diag = &diag;
    scan_assembler_text(load, source, vm.app && vm.app->path ? folder_part(vm.app->path) : std::string());

    int64_t bytes = size;
    // Debugger and profiler code each multiply the requested size by 16: 100 bytes with both on
    // becomes 25600.
    if (g_settings.debug) bytes *= 16;
    if (g_settings.profile) bytes *= 16;
    // A zero or negative size makes no block and is reported as too small.
    CodeBlock* block = bytes > 0 ? create_code_block(static_cast<size_t>(bytes)) : nullptr;
    uint32_t handle = 0;
    if (block) {
        AsmEnvironment env;
        // Resolves a name to the arena address of its variable's data after following aliases;
        // unknown names fail.
        env.variable_address = [](const std::string& name, uint32_t* address) {
            Var* v = find_variable(name.c_str());
            if (!v) return false;
            v = resolve_alias(v);
            *address = arena::address_of(v->data);
            return true;
        };
        env.service_address = service_address;
        env.zal_target = [](const std::string& name, ZalCallTarget* target) {
            // Built-ins with a handler win over procedures of the same name; a built-in is reached
            // through its trap address, a procedure through the app and its start node.
            int index = registry_lookup_name(name);
            if (index != kRegistryNotFound && registry_entry(index).handler) {
                target->is_builtin = true;
                target->routine = builtin_trap_address(index);
                return true;
            }
            ProcRecord* p = last_procedure_named(vm.app, name);
            if (!p || !p->start) return false;
            target->is_builtin = false;
            target->app = arena::address_of(vm.app);
            target->node = arena::address_of(p->start);
            return true;
        };
        env.keep_text = [block](const std::string& text) { return keep_text(block, text); };
        env.scratch_word = [block] { return scratch_word(block); };
        env.expand_template = expand_debug_template;
        if (debug_log_enabled()) env.listing = [](const std::string& line) { debug_log_write(line); };
        env.too_many_references = [] { report_runtime_error(true, "Too many reference values in assembly code!"); };
        env.debugger = g_settings.debug;
        env.profiling = g_settings.profile;
        env.app_address = arena::address_of(vm.app);
        env.register_file = arena::address_of(register_file());
        if (env.debugger || env.profiling) {
            env.line_base = vm.node ? static_cast<int>(vm.node->line) : 0;
            env.file_text = calling_file_text();
        }
        auto* memory = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(block->start));
        AsmResult result = assemble(load.tokens, diag, memory, block->start, block->size, env, load.asm_listing);
        // Both the assembler's own count and the diagnostics must be free of errors before the
        // block is made executable; the handle is the block's start address.
        if (result.errors == 0 && diag.errors == 0) {
            make_executable(block);
            handle = block->start;
        }
    } else {
        report(diag, nullptr, "Buffer size too small!", nullptr, -1, false);
    }
    release_load_defines();
    if (handle == 0) {
        // A failed assembly frees its block, so only successful handles stay allocated.
        if (block) free_code_block(block->start);
        if (!diag.error_text.empty()) display_compile_errors("", diag.error_text, kRunTopLevel);
    }
    return handle;
}

bool store_arguments(const std::vector<uint32_t>& args) {
    if (args.size() > kArgumentSlots) {
        report_runtime_error(false, "Too many parameters");
        return false;
    }
    ensure_argument_variables();
    Var* slots = find_variable("AARGS$");
    Var* count = find_variable("AARGSCOUNT$");
    if (slots) slots = resolve_alias(slots);
    if (count) count = resolve_alias(count);
    // Without the argument variables nothing is stored, yet the call still goes ahead.
    if (!slots || !slots->data || !count || !count->data) return true;
    auto* words = static_cast<uint32_t*>(slots->data);
    // Only the first args.size() slots are written; later slots keep whatever an earlier call
    // left.
    for (size_t i = 0; i < args.size(); ++i) words[i] = args[i];
    uint32_t n = static_cast<uint32_t>(args.size());
    std::memcpy(count->data, &n, 4);
    return true;
}

MachineResult call_code(uint32_t handle) {
    MachineResult result;
    // Unknown or non-executable handles fault at the handle address without running.
    CodeBlock* block = find_code_block(handle);
    if (!block || !block->executable) {
        result.faulted = true;
        result.fault = {kAccessViolation, handle};
        return result;
    }
    // Frames the code pushed but did not pop, for example when it faulted, are removed afterwards,
    // and the register file is cleared.
    size_t frames = active_machine_frames().size();
    result = run_code(handle, handle_trap);
    while (active_machine_frames().size() > frames) pop_machine_frame();
    clear_register_file();
    return result;
}

void raise_machine_fault(const MachineFault& fault) {
    t_last_fault.code = fault.code;
    t_last_fault.address = fault.address;
    // Outside any guard the exception is reported at once and the process aborts.
    if (!t_guard) {
        handle_processor_exception(vm.app, vm.proc_name, fault.code, fault.address);
        std::abort();
    }
#if defined(__SANITIZE_ADDRESS__)
    // Tells AddressSanitizer that the stack above is abandoned before the long jump.
    __asan_handle_no_return();
#endif
    // Returns to the innermost guard, such as handle_trap's, with t_last_fault carrying the fault.
    __builtin_longjmp(t_guard->env, 1);
}

}  // namespace zal::armasm
