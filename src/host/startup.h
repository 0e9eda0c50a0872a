// The process entry: settings, registry, predefined variables, the choice
// and order of the programs to run, and shut-down.
#pragma once
#include <string>

namespace zal {

int process_entry(int argc, char** argv);

// The first of: the name unchanged; the name cut at the first '.' of its
// file-name part plus ".zal"; the same plus ".zac"; otherwise the name.
std::string resolve_program_file(const std::string& name);

// What start-up asks of the load driver, so the order can be tested.
struct ProgramRunner {
    virtual ~ProgramRunner() = default;
    virtual void load(const std::string& path) = 0;
    virtual void compile(const std::string& path) = 0;
    virtual bool run_embedded() = 0;
};

// Runs DEFAULT.ZAL, the embedded program, then the command-line program or
// MAIN.ZAL, as the settings say. file_name is already resolved ("" = none).
void run_startup_programs(const std::string& file_name, ProgramRunner& runner);

// Reads the running executable; when it carries a compiled program behind
// the marker, loads it and returns true.
bool find_embedded_program();

}  // namespace zal
