#include "debug/debug_switches.h"

#include <set>
#include <string>

#include "asm/machine_frames.h"
#include "vm/debug_log.h"
#include "debug/debugger_link.h"
#include "debug/memory_tracker.h"
#include "debug/profiler.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "vm/machine.h"

namespace zal {

DebugSwitches g_debug_switches;

void install_debugger_stop();   // debugger_link.cpp

namespace {

// Machine code instrumented by the assembler reaches the line hook, the
// profile points and the step mode through the assembler's hooks.
void connect_machine_code(bool debugger, bool profile) {
    armasm::AsmDebugHooks& hooks = armasm::g_asm_debug_hooks;
    if (debugger) {
        hooks.line_hook = [](const char* file, int line) { line_hook(file, static_cast<uint32_t>(line)); };
        hooks.step_mode = reinterpret_cast<int*>(&g_debugger.step_mode);
    }
    if (profile)
        hooks.profile_point = [](int line, const char* file) {
            // Profile records keep the name's address: the file text of machine
            // code is a temporary, so each distinct name is kept once here.
            static std::set<std::string> names;
            profile_point(vm.app, names.insert(file ? file : "").first->c_str(), static_cast<uint32_t>(line));
        };
}

}  // namespace

void start_debugging(bool debugger, bool profile, bool memory) {
    g_debug_switches = {debugger, profile, memory};
    if (debugger) install_debugger_stop();
    connect_machine_code(debugger, profile);
    if (memory) start_memory_tracking();
}

void write_debug_reports() {
    // "M/D/YYYY hh:mm:ss AM": the device's short date and its time.
    const std::string date_line = debug_log_timestamp();
    if (g_debug_switches.profile) {
        write_whole_file(root_folder() + "profile.txt", profile_report(date_line));
        std::string folded;
        for (const std::string& line : folded_stacks()) folded += line + "\n";
        write_whole_file(root_folder() + "profile.folded", folded);
        clear_profile();
    }
    if (g_debug_switches.memory) {
        stop_memory_tracking();
        write_whole_file(root_folder() + "memory.txt", memory_report(date_line));
        clear_memory_records();
    }
}

}  // namespace zal
