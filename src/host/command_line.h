// The command line: joining the process arguments, splitting at '|' and
// reading the option tokens into the start-up settings.
#pragma once
#include <string>
#include <vector>

namespace zal {

struct StartupSettings;

// `zal prog.zal W R` is the same as `zal "prog.zal|W|R"`: arguments are
// joined with '|' unless the first one already holds a '|'.
std::string join_arguments(int argc, char** argv);

// Splits at every '|' (consecutive separators give no empty tokens).
std::vector<std::string> split_command_line(const std::string& line);

// Applies the option tokens (all but the first) to the settings; unknown
// tokens are ignored. Returns the program file name ("" when none).
std::string apply_command_line(const std::vector<std::string>& tokens, StartupSettings& settings);

}  // namespace zal
