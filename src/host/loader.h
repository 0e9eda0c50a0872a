// The load driver: turns a program file, source text or embedded compiled
// program into a running program image.
#pragma once
#include <cstddef>
#include <string>

namespace zal {

struct App;

// Run modes of a load: 0 top level; the others are nested loads made by
// eval (any other value is a scope handle made by alloceval).
constexpr int kRunTopLevel = 0;
constexpr int kRunCallerScope = -1;
constexpr int kRunGlobalScope = -2;
constexpr int kRunFreshScope = -3;
constexpr int kRunSeparateNested = -4;

// Exactly one of path and source is given. Returns the image when it stays
// loaded (or was made by a nested load), else null.
App* load_program(const char* path, const char* source, bool compile_only, int run_mode);
void compile_file(const char* name, bool make_executable);
// True while programs stay loaded (the message loop runs until none is left).
bool programs_loaded();
// Forgets a kept program (it was freed or is being freed).
void forget_loaded_program(App* app);

// A compiled file is current when it is whole, of a version this runtime
// accepts, not older than its source and newer than the running runtime.
bool compiled_file_is_current(const std::string& source_path, const std::string& compiled_path);
// The same test; when the file is current, *plain receives its unscrambled
// bytes, so the load does not read the file again.
bool compiled_file_is_current(const std::string& source_path, const std::string& compiled_path, std::string* plain);

// Drives the status window and LOAD.ZAL's UPDATE (text or null, position,
// total).
void report_progress(const char* text, long position, long total);

// Published by start-up while the embedded program loads.
extern std::string g_embedded_path;
extern size_t g_embedded_size;
// Set while the program named on the command line loads.
extern bool g_command_line_program;
// Set while a run built-in executes.
extern bool g_running_from_program;

}  // namespace zal
