// The command-line debugger: reads commands (with line editing on a
// terminal), drives the program through the link and prints what it says.
#pragma once
#include <string>
#include <vector>

namespace zaldebug {

struct Options {
    std::string zal;                   // the runtime to start
    std::string program;               // empty: attach to a program already running
    std::vector<std::string> args;     // further options for the program
};

int run_cli(const Options& options);

}  // namespace zaldebug
