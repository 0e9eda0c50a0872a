// Breakpoints handed over by the external debugger at start-up.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace zal {

struct Breakpoint {
    std::string file;    // lower-cased file name
    int32_t line;
    uint8_t one_shot;    // entries made at start-up are permanent (0)
};

constexpr int kMaxBreakpoints = 1024;

struct BreakpointTable {
    Breakpoint entries[kMaxBreakpoints];
    int count = 0;
};

extern BreakpointTable g_breakpoints;

// Tokens of "file|line|file|line..." alternate; a file without a line is
// not counted; entries beyond the table are dropped.
void parse_breakpoint_list(std::string_view text, BreakpointTable& table);

// Waits up to one second for the debugger's key, reads and deletes its
// "IDE" value and fills the table from it.
void read_debugger_breakpoints();

// The debugger's registry key.
constexpr const char* kDebuggerKey = "DORIZOREZOZ";

}  // namespace zal
