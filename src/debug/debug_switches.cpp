#include "debug/debug_switches.h"

#include "compiler/debug_log.h"
#include "debug/memory_tracker.h"
#include "debug/profiler.h"
#include "platform/file_io.h"
#include "platform/paths.h"

namespace zal {

DebugSwitches g_debug_switches;

void install_debugger_stop();   // debugger_link.cpp

void start_debugging(bool debugger, bool profile, bool memory) {
    g_debug_switches = {debugger, profile, memory};
    if (debugger) install_debugger_stop();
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
