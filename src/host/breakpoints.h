// Breakpoints handed over by the external debugger at start-up.
#pragma once
#include <string_view>
#include "debug/breakpoint_table.h"

namespace zal {

// Tokens of "file|line|file|line..." alternate; a file without a line is
// not counted; entries beyond the table are dropped.
void parse_breakpoint_list(std::string_view text, BreakpointTable& table);

// Waits up to one second for the debugger's key, reads and deletes its
// "IDE" value and fills the table from it.
void read_debugger_breakpoints();

}  // namespace zal
