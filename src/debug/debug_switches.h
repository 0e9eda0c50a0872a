// The developer aids a run was started with: the debugger link (D), the
// profiler (P) and memory tracking (Y). Start-up sets them once.
#pragma once

namespace zal {

struct DebugSwitches {
    bool debugger = false;
    bool profile = false;
    bool memory = false;
};

extern DebugSwitches g_debug_switches;

// Records the switches, installs the debugger's stop at runtime errors and
// starts memory tracking as asked.
void start_debugging(bool debugger, bool profile, bool memory);

// Shut-down: writes "profile.txt" and "memory.txt" as enabled and empties
// the profile and memory chains.
void write_debug_reports();

}  // namespace zal
