// The load driver: turns a program file, source text or embedded compiled
// program into a running program image.
#pragma once
#include <cstddef>
#include <string>

namespace zal {

struct App;

// Exactly one of path and source is given. Returns the image when it stays
// loaded (or was made by a nested load), else null.
App* load_program(const char* path, const char* source, bool compile_only, int run_mode);
void compile_file(const char* name, bool make_executable);
// True while programs stay loaded (the message loop runs until none is left).
bool programs_loaded();

// Published by start-up while the embedded program loads.
extern std::string g_embedded_path;
extern size_t g_embedded_size;
// Set while the program named on the command line loads.
extern bool g_command_line_program;

}  // namespace zal
