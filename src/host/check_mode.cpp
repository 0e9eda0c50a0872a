/*
 * Implements zal --check: it checks the name, resolves it to a program file, compiles it with
 * check-only and recompile forced on, shuts the runtime down and returns the status that compile
 * left.
 */
#include "host/check_mode.h"

#include <cstdio>

#include "vm/exit_status.h"
#include "host/loader.h"
#include "host/settings.h"
#include "host/shutdown.h"
#include "host/startup.h"
#include "platform/error_line.h"
#include "platform/paths.h"

namespace zal {

int check_program(const std::string& name) {
    if (name.empty()) {
        std::fputs("usage: zal --check PROGRAM [OPTION...]\n", stderr);
        return 1;
    }
    const std::string file = resolve_program_file(name);
    // A directory with the program's name counts as not found and is reported with line and column
    // 0.
    if (!path_exists(file) || is_directory(file)) {
        write_error_line(name, 0, 0, "error", "File not found");
        return 1;
    }
    g_settings.check_only = true;
    g_settings.recompile = true;
    compile_file(file.c_str(), false);
    shut_down();
    return exit_status();
}

}  // namespace zal
