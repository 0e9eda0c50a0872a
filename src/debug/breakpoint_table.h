// The process's breakpoints: filled at start-up from the debugger's list,
// changed by its BREAK, RUNTO, RUN and CLEAR commands, searched by the line
// hook.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace zal {

struct Breakpoint {
    std::string file;    // lower-cased file name; empty marks a free entry
    int32_t line;
    uint8_t one_shot;    // set for the target of a run-to command
};

constexpr int kMaxBreakpoints = 1024;

struct BreakpointTable {
    Breakpoint entries[kMaxBreakpoints];
    int count = 0;       // entries in use or freed since
};

extern BreakpointTable g_breakpoints;

// The debugger's registry key.
constexpr const char* kDebuggerKey = "DORIZOREZOZ";

// A permanent entry with the same file and line is removed instead of
// added; a full table refuses the entry. File names are taken as given.
void toggle_breakpoint(BreakpointTable& table, const std::string& file, int32_t line, uint8_t one_shot);
void drop_one_shot_breakpoints(BreakpointTable& table, const std::string& file);
void clear_breakpoints(BreakpointTable& table);
// The hit for (file, line), searched from the last entry; a one-shot hit
// is removed. False without a hit.
bool take_breakpoint_hit(BreakpointTable& table, const std::string& file, int32_t line);

}  // namespace zal
