// A Debug Adapter Protocol server on standard input and output: editors
// set breakpoints, launch, step and read variables through it, and it
// drives the program through the same link as the command-line debugger.
#pragma once
#include <string>

namespace zaldebug {

// zal: the runtime started for a launch request that names none.
int run_dap(const std::string& zal);

}  // namespace zaldebug
