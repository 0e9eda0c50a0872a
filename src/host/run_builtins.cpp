// The built-ins that load programs from a running program: runfile,
// runfileex, run, runex, eval, compile and makeexe.
#include <cstdio>
#include <string>
#include "core/builtin_args.h"
#include "registry/builtin_bind.h"
#include "host/loader.h"
#include "host/run_builtins.h"
#include "host/settings.h"
#include "host/startup.h"
#include "platform/arena.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "vm/app_record.h"
#include "vm/operators.h"

namespace zal {

namespace {

// A program sees a loaded App as its arena address, and a failed load as 0.
double handle_of(App* app) { return app != nullptr ? arena::address_of(app) : 0; }

// Loads with the running-from-a-program flag (and range checks when asked)
// set for the duration of the load.
App* load_from_program(const char* path, const char* source, int mode, bool range_checks) {
    // Both flags are restored after the load, so nested loads leave the caller's values as they
    // were. range_checks is only ever raised: a call asking for no checks keeps checks that are
    // already on.
    bool saved_flag = g_running_from_program;
    bool saved_range = g_settings.range_checks;
    g_running_from_program = true;
    if (range_checks) g_settings.range_checks = true;
    App* app = load_program(path, source, false, mode);
    g_settings.range_checks = saved_range;
    g_running_from_program = saved_flag;
    return app;
}

bool program_file_exists(const std::string& name) { return !name.empty() && path_exists(name) && !is_directory(name); }

// Exactly one number is always pushed: 0 after a message box when the resolved name is missing or
// is a directory, otherwise the handle of the load.
void run_file(bool range_checks) {
    std::string name = cell_narrow_text(*pop_cell());
    std::string resolved = resolve_program_file(name);
    if (!program_file_exists(resolved)) {
        message_box("Run error", narrow_to_utf8("Syntax error of file not found!\n\"" + resolved + "\""), MB_OK);
        push_number(0);
        return;
    }
    push_number(handle_of(load_from_program(resolved.c_str(), nullptr, kRunTopLevel, range_checks)));
}

// A file when one exists by that name, else the text compiled as source.
void run_file_or_text(bool range_checks) {
    std::string argument = cell_narrow_text(*pop_cell());
    std::string resolved = resolve_program_file(argument);
    // When no file matches, the unresolved argument itself is compiled as source text, e.g. run("x
    // = 1").
    App* app = program_file_exists(resolved)
                   ? load_from_program(resolved.c_str(), nullptr, kRunTopLevel, range_checks)
                   : load_from_program(nullptr, argument.c_str(), kRunTopLevel, range_checks);
    push_number(handle_of(app));
}

void bi_runfile(Node*) { run_file(false); }
void bi_runfileex(Node*) { run_file(true); }
void bi_run(Node*) { run_file_or_text(false); }
void bi_runex(Node*) { run_file_or_text(true); }

void bi_eval(Node*) {
    std::vector<Cell> args = pop_args(3);
    std::string text = cell_narrow_text(args[0]);
    // The mode number is converted to a 64-bit integer and then narrowed to 32 bits.
    int mode = static_cast<int>(static_cast<int32_t>(to_int64(cell_value_number(args[1], nullptr))));
    bool free_at_once = cell_value_number(args[2], nullptr) != 0;
    std::string resolved = resolve_program_file(text);
    App* app = program_file_exists(resolved) ? load_from_program(resolved.c_str(), nullptr, mode, false)
                                             : load_from_program(nullptr, text.c_str(), mode, false);
    // When asked to free at once, the program is dropped from the loaded list and freed, and the
    // handle pushed is 0.
    if (app != nullptr && free_at_once) {
        forget_loaded_program(app);
        app_free(app);
        app = nullptr;
    }
    push_number(handle_of(app));
}

void bi_compile(Node*) {
    std::string name = resolve_program_file(cell_narrow_text(*pop_cell()));
    // Nothing is pushed; compile_file reports its own failures.
    compile_file(name.c_str(), false);
}

void bi_makeexe(Node*) {
    std::vector<Cell> args = pop_args(3);
    std::string name = resolve_program_file(cell_narrow_text(args[0]));
    // A target of 1 sets the desktop flag and 2 the handheld flag, while other values set neither.
    // The executable name and both flags are cleared after the compile.
    int target = static_cast<int>(to_int64(cell_value_number(args[2], nullptr)));
    if (target == 1) g_settings.target_pc = true;
    if (target == 2) g_settings.target_pocket_pc = true;
    g_settings.executable_name = cell_narrow_text(args[1]);
    compile_file(name.c_str(), true);
    g_settings.executable_name.clear();
    g_settings.target_pc = false;
    g_settings.target_pocket_pc = false;
}

}  // namespace

// The table ends with a null entry. evalstring's handler is the one declared in run_builtins.h.
const BuiltinBinding* run_builtin_bindings() {
    static const BuiltinBinding list[] = {
        {"runfile", bi_runfile}, {"runfileex", bi_runfileex}, {"run", bi_run},         {"runex", bi_runex},
        {"eval", bi_eval},       {"evalstring", bi_evalstring}, {"compile", bi_compile},     {"makeexe", bi_makeexe}, {nullptr, nullptr},
    };
    return list;
}

}  // namespace zal
