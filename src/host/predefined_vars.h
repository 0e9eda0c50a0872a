// The shared variables every program finds at start (ARGV%, ROOT%, ...).
#pragma once
#include <string>
#include <vector>

namespace zal {

void create_predefined_variables(const std::string& command_line, const std::vector<std::string>& tokens);
// Adds "_WIN32_WCE" (or "_WIN32" for a desktop target) to the predefined
// defines of the preprocessor.
void add_platform_define();
const char* platform_define_name();

}  // namespace zal
