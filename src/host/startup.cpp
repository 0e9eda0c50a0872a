/*
 * Drives the whole process from its arguments: --help and --version answer before any set-up, the
 * hooks are installed, the command line fills g_settings, and built-ins, the platform define and
 * the predefined variables are created. Then either --check hands the program to check_program, or
 * run_startup_programs loads DEFAULT.ZAL, the embedded program and the named program or MAIN.ZAL
 * through a ProgramRunner. The message loop keeps the process alive while any program stays
 * loaded, after which shut_down runs and the exit status is returned. LoadDriverRunner connects
 * the runner interface to load_program and compile_file.
 */
#include "host/startup.h"

#include <cstdio>
#include <cstring>

#include "core/core_hooks.h"
#include "debug/debug_switches.h"
#include "debug/debugger_link.h"
#include "host/breakpoints.h"
#include "host/carrier_marker.h"
#include "host/check_mode.h"
#include "com/com_lifecycle.h"
#include "host/command_line.h"
#include "vm/exit_status.h"
#include "host/loader.h"
#include "host/predefined_vars.h"
#include "host/builtin_registration.h"
#include "registry/registry.h"
#include "host/settings.h"
#include "host/shutdown.h"
#include "game/lifecycle.h"
#include "platform/arena.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "ui/message_queue.h"
#include "vm/fault_guard.h"
#include "vm/vm_hooks.h"

namespace zal {

StartupSettings g_settings;

namespace {

// Printed by --help.
const char* const kUsage =
    "usage: zal [PROGRAM[|OPTION...]] [OPTION...]\n"
    "\n"
    "Runs PROGRAM (a .zal source or .zac compiled file; the extension may be\n"
    "left out). Without a program, MAIN.ZAL from the runtime's folder runs.\n"
    "\n"
    "Options (separated by '|' or given as further arguments):\n"
    "  W      report warnings            X      variables must be declared\n"
    "  R      range checks               D      run under the debugger\n"
    "  C      compile only               RC     always recompile\n"
    "  M      make an executable         M-NAME make executable NAME\n"
    "  I-FILE icon file                  Q      quiet (no status window)\n"
    "  NO     no optimizer               NL, L1, LM  link passes 0, 1, many\n"
    "  ND     do not run DEFAULT.ZAL     DM     no error display\n"
    "  P      profile                    Y      memory report\n"
    "  CC     write CC.TXT names file    FPC, FPPC  target desktop / handheld\n"
    "\n"
    "  --help           this text\n"
    "  --version        the version\n"
    "  --list-builtins  every built-in: index, name, ok or missing\n"
    "  --check PROGRAM [OPTION...]\n"
    "                   compile only, write no compiled file; exit status 1\n"
    "                   when the program does not compile\n"
    "\n"
    "Environment: ZAL_ROOT overrides the root folder; ZAL_HEADLESS=1 shows\n"
    "message boxes on standard output.\n";

bool file_exists(const std::string& path) { return path_exists(path); }

// Cuts the name at the first '.' of its file-name part: a '.' in a folder
// name ("./prog", "../x/prog") is part of the path, not an extension.
std::string base_without_extension(const std::string& name) {
    // Example: in "../x/prog.zal", the name part starts at "prog.zal", so the cut gives
    // "../x/prog". "./prog" has no '.' after its last '/' and stays as it is.
    size_t name_start = name.find_last_of("/\\");
    name_start = name_start == std::string::npos ? 0 : name_start + 1;
    size_t dot = name.find('.', name_start);
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// Loads go to load_program, and compiles go to compile_file, which is asked for an executable when
// make_executable is set.
struct LoadDriverRunner : ProgramRunner {
    void load(const std::string& path) override { load_program(path.c_str(), nullptr, false, 0); }
    void compile(const std::string& path) override { compile_file(path.c_str(), g_settings.make_executable); }
    bool run_embedded() override { return find_embedded_program(); }
};

// The debugger's trace view runs each expression in the scope of the
// stopped program.
void run_trace_expression(const char* expression) {
    // The debugger runs each trace expression through this function.
    load_program(nullptr, expression, false, kRunCallerScope);
}

}  // namespace

std::string resolve_program_file(const std::string& name) {
    // An existing name is used as it is; otherwise ".zal" and then ".zac" replace any extension.
    // Example: "game.txt" that is missing tries "game.zal". When nothing matches, the name comes
    // back unchanged, so the caller's existence check fails.
    if (file_exists(name)) return name;
    std::string base = base_without_extension(name);
    for (const char* ext : {".zal", ".zac"}) {
        std::string candidate = base + ext;
        if (file_exists(candidate)) return candidate;
    }
    return name;
}

void run_startup_programs(const std::string& file_name, ProgramRunner& runner) {
    // The order is DEFAULT.ZAL (unless ND is given), then the embedded program, then the named
    // program or MAIN.ZAL. Compile-only compiles the named file and loads nothing of it.
    if (g_settings.load_default) {
        std::string default_program = root_file("DEFAULT.ZAL");
        if (file_exists(default_program)) runner.load(default_program);
    }
    runner.run_embedded();
    if (!file_name.empty()) {
        if (g_settings.compile_only) {
            runner.compile(file_name);
            return;
        }
        // The flag is set only around this load, so begin_progress_display considers LOAD.ZAL for
        // the command-line program alone. A named file that does not exist is skipped without a
        // message.
        g_command_line_program = true;
        if (file_exists(file_name)) runner.load(file_name);
        g_command_line_program = false;
    } else {
        std::string main_program = root_file("MAIN.ZAL");
        if (file_exists(main_program)) runner.load(main_program);
    }
}

bool find_embedded_program() {
    std::string self = executable_path();
    if (self.empty()) return false;
    // Only a carrier is read whole.
    const std::string& marker = carrier_marker();
    // A negative position means the executable is no carrier, so the whole file is read only when
    // a marker is found. The size check keeps substr in range.
    long long at = find_carrier_marker(self);
    std::string image;
    if (at < 0 || !read_whole_file(self, image) || image.size() < static_cast<size_t>(at) + marker.size())
        return false;
    // The program is everything after the marker. Its size is kept in g_embedded_size because
    // obtain_tokens copies exactly that many bytes; both globals are cleared after the load.
    std::string program = image.substr(static_cast<size_t>(at) + marker.size());
    g_embedded_path = self;
    g_embedded_size = program.size();
    load_program(nullptr, program.c_str(), false, 0);
    g_embedded_path.clear();
    g_embedded_size = 0;
    return true;
}

int process_entry(int argc, char** argv) {
    // --help and --version answer before the arena and the hooks are set up.
    if (argc >= 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("zal %s\n", version_text().c_str());
        return 0;
    }
    arena::init();
    install_core_hooks();
    install_fault_guard();
    g_vm_hooks.shut_down = shut_down;
    install_message_queue();
    game::install_game_hooks();
    // Listing the built-ins needs the registration and the hooks but not the command line.
    if (argc >= 2 && std::strcmp(argv[1], "--list-builtins") == 0) {
        register_builtins();
        list_builtins(stdout);
        return 0;
    }

    // --check FILE [OPTION...]: the file and its options follow.
    const bool check = argc >= 2 && std::strcmp(argv[1], "--check") == 0;
    if (check) {
        // Dropping "--check" leaves the program as the first argument, so the usual command-line
        // parsing applies.
        --argc;
        ++argv;
    }
    carrier_marker();
    com::com_start_up();
    std::string command_line = utf8_to_narrow(join_arguments(argc, argv));
    std::vector<std::string> tokens = split_command_line(command_line);
    std::string file_name = apply_command_line(tokens, g_settings);

    // Debug mode always implies range checks.
    if (g_settings.debug) g_settings.range_checks = true;
    // Writing the names file forces compile only. Any old CC.TXT is removed first because
    // append_names_file only appends.
    if (g_settings.names_file) {
        g_settings.compile_only = true;
        std::remove(resolve_path(root_file("CC.TXT")).c_str());
    }
    register_builtins();
    start_debugging(g_settings.debug, g_settings.profile, g_settings.memory_tracking);
    set_expression_runner(run_trace_expression);
    add_platform_define();
    create_predefined_variables(command_line, tokens);

    // --check returns check_program's status without resolving the extension, running the start-up
    // programs or entering the message loop.
    if (check) return check_program(file_name);
    if (!file_name.empty()) {
        // Only the named program gets its extension resolved, and only in debug mode are the
        // debugger's breakpoints read.
        file_name = resolve_program_file(file_name);
        if (g_settings.debug) read_debugger_breakpoints();
    }
    LoadDriverRunner runner;
    run_startup_programs(file_name, runner);
    // The loop returns once programs_loaded is false, and only then does shut_down free the shared
    // variables.
    run_message_loop_while_loaded();
    shut_down();
    return exit_status();
}

}  // namespace zal
