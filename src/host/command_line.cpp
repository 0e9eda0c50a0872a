/*
 * Turns the process arguments into start-up settings. join_arguments rebuilds one '|'-separated
 * command line, and split_command_line cuts it into tokens. apply_command_line takes the first
 * token as the program name and passes each later token to apply_option, which sets a field when
 * the token is one of the fixed option codes.
 */
#include "host/command_line.h"

#include <cstring>

#include "host/settings.h"

namespace zal {

std::string join_arguments(int argc, char** argv) {
    std::string line;
    if (argc < 2) return line;
    // A first argument that holds '|' is a whole command line already; any
    // further arguments were split off it by the shell at blanks.
    const char separator = std::strchr(argv[1], '|') ? ' ' : '|';
    // Example: arguments "prog.zal", "W", "R" give "prog.zal|W|R", while "prog.zal|W" and "R" give
    // "prog.zal|W R", which keeps the blank the shell split at.
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += separator;
        line += argv[i];
    }
    return line;
}

std::vector<std::string> split_command_line(const std::string& line) {
    std::vector<std::string> tokens;
    size_t start = 0;
    // The loop runs while start <= size so that the piece after the last '|' is taken; start then
    // becomes size + 1 and the loop ends. An empty line gives no tokens, and "a||b|" gives "a" and
    // "b".
    while (start <= line.size()) {
        size_t bar = line.find('|', start);
        if (bar == std::string::npos) bar = line.size();
        if (bar > start) tokens.push_back(line.substr(start, bar - start));
        start = bar + 1;
    }
    return tokens;
}

namespace {

// When s is shorter than the prefix, compare sees the whole of s against the longer prefix and
// finds them unequal, so no read goes past the end of s.
bool starts_with(const std::string& s, const char* prefix) {
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}

// Matching is exact and case-sensitive. "M" is tested before "M-", and "MD-..." cannot meet the
// "M-" test because its second character is 'D'.
void apply_option(const std::string& t, StartupSettings& s) {
    if (t == "P") s.profile = true;
    else if (t == "Y") s.memory_tracking = true;
    else if (t == "M") s.make_executable = s.compile_only = true;
    else if (starts_with(t, "M-")) {
        s.make_executable = s.compile_only = true;
        s.executable_name = t.substr(2);
    } else if (starts_with(t, "MD-")) s.make_executable = s.compile_only = true;
    else if (starts_with(t, "I-")) s.icon_file = t.substr(2);
    else if (t == "D") s.debug = true;
    else if (t == "Q") s.quiet = true;
    else if (t == "C") s.compile_only = true;
    else if (t == "RC") s.recompile = true;
    else if (t == "ND") s.load_default = false;
    else if (t == "R") s.range_checks = true;
    else if (t == "W") s.warnings = true;
    else if (t == "X") s.explicit_mode = true;
    else if (t == "CC") s.names_file = true;
    else if (t == "NL") s.link_level = 0;
    else if (t == "L1") s.link_level = 1;
    else if (t == "LM") s.link_level = 999;
    else if (t == "NO") s.optimizer = false;
    else if (t == "FPC") s.target_pc = true;
    else if (t == "FPPC") s.target_pocket_pc = true;
    else if (t == "DM") s.no_error_display = true;
}

}  // namespace

std::string apply_command_line(const std::vector<std::string>& tokens, StartupSettings& settings) {
    if (tokens.empty()) return std::string();
    // Token 0 is always skipped as the name, so a line holding only options still has its first
    // option taken as the program name.
    for (size_t i = 1; i < tokens.size(); ++i) apply_option(tokens[i], settings);
    return tokens[0];
}

}  // namespace zal
