// The load driver: one program from its file, source text or the carrier
// to a running (or kept) program image.
#include "host/loader.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "vm/debug_log.h"
#include "compiler/deferred_build.h"
#include "compiler/defines.h"
#include "compiler/node_builder.h"
#include "compiler/source_files.h"
#include "compiler/zac_format.h"
#include "core/scope.h"
#include "game/lifecycle.h"
#include "host/carrier_writer.h"
#include "vm/exit_status.h"
#include "host/loader_internal.h"
#include "host/settings.h"
#include "platform/arena.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "vm/app_record.h"
#include "vm/eval_scopes.h"
#include "vm/runtime_error.h"
#include "vm/runtime_error_line.h"
#include "vm/vm_hooks.h"

namespace zal {

// When this is set, a load given no path takes the carrier's embedded program.
std::string g_embedded_path;
size_t g_embedded_size = 0;
// This flag and the next are put back by SavedLoadState when load_program returns, so a nested
// load cannot leave them changed for its caller.
bool g_command_line_program = false;
bool g_running_from_program = false;

namespace {

// Holds the top-level images whose entry asked to stay loaded. Images freed since then are dropped
// only when programs_loaded runs.
std::vector<App*> g_loaded_programs;   // images kept after their entry returned

// Nested loads share this log. A top-level load closes it and, unless it is embedded, reopens
// errorlog.txt in the root folder.
ErrorLog g_error_log;

// "Filename : ..." of a load from source text: its first line, at most 20
// characters, cut at the line break or, without one, at the first ';'.
std::string source_title(const char* source) {
    // A null source gives an empty title. For example, "x=1;y=2" has no line break, so it is cut
    // at ';' to "x=1". With no ';' either, npos keeps the whole text up to the 20-character cut.
    std::string_view text = source != nullptr ? source : "";
    size_t end = text.find_first_of("\r\n");
    if (end == std::string_view::npos) end = text.find(';');
    std::string_view line = text.substr(0, end);
    return std::string(line.substr(0, 20));
}

std::string number_text(double n) {
    char buf[32];
    // %.0f prints a whole number with no fraction, so 1234.6 gives "1235".
    std::snprintf(buf, sizeof buf, "%.0f", n);
    return buf;
}

void set_text_variable(Var* scope, const char* name, const std::string& text) {
    Var* v = create_variable(scope, name, true);
    // The length passed counts the terminating null, so "ab" is passed as 3.
    if (v) set_value(v, const_cast<char*>(text.c_str()), 0, nullptr, static_cast<long>(text.size() + 1));
}

void set_number_variable(Var* scope, const char* name, double number) {
    Var* v = create_variable(scope, name, true);
    if (v) set_value(v, nullptr, number, nullptr, 0);
}

// APPNAME$, APPPATH$ and APPHANDLE$ of a top-level image.
void create_application_variables(App* app, const std::string& path) {
    // The handle is the image's arena address as a number. An image loaded from text has no path,
    // so this number also serves as its APPNAME$.
    double handle = arena::address_of(app);
    App* saved = vm.app;
    vm.app = app;   // the variables come from the image's heap
    if (!path.empty()) {
        set_text_variable(app->globals, "APPNAME$", name_part(path));
        set_text_variable(app->globals, "APPPATH$", folder_part(path));
    } else {
        set_text_variable(app->globals, "APPNAME$", number_text(handle));
    }
    set_number_variable(app->globals, "APPHANDLE$", handle);
    vm.app = saved;
}

// Runs the entry of a nested image in the scope its mode names; the image
// runs on its parent's stack and globals. False when the mode names no
// usable scope.
bool run_nested_entry(App* app, App* caller, Node* entry, int mode) {
    Var* scope = nullptr;
    bool fresh = false;
    switch (mode) {
    // When no local scope is active, the caller's globals stand in.
    case kRunCallerScope: scope = vm.local_scope ? vm.local_scope : caller->globals; break;
    case kRunGlobalScope: scope = caller->globals; break;
    case kRunFreshScope:
        // The fresh sentinel is cleared and freed after the entry returns, so nothing declared in
        // it outlives the call.
        scope = new_scope_sentinel(caller);
        fresh = true;
        break;
    default: {
        // A scope handle made by alloceval and not yet freed.
        auto* head = static_cast<Var*>(arena::pointer_from(static_cast<double>(static_cast<uint32_t>(mode))));
        if (is_eval_scope(head)) scope = head;
        break;
    }
    }
    if (scope == nullptr) {
        report_runtime_error(true, "Invalid scope handle %d given to eval", mode);
        return false;
    }
    run_procedure(app, entry, scope);
    if (fresh) {
        clear_scope(scope, true);
        arena::free(scope);
    }
    return true;
}

bool has_keep_alive_window(App* app) {
    // Without the main_window hook, this always gives false.
    return g_vm_hooks.main_window != nullptr && g_vm_hooks.main_window(app) != 0;
}

// Takes the state when it is built and restores it in its destructor, so every return from
// load_program, the early null returns included, puts back vm.app, the debug-log switch and both
// flags.
struct SavedLoadState {
    App* app = vm.app;
    bool debug_log_on = debug_log_enabled();
    bool command_line_program = g_command_line_program;
    bool running_from_program = g_running_from_program;
    ~SavedLoadState() {
        vm.app = app;
        set_debug_log_enabled(debug_log_on);
        g_command_line_program = command_line_program;
        g_running_from_program = running_from_program;
    }
};

}  // namespace

ErrorLog& load_error_log() { return g_error_log; }

uint64_t load_clock_ms() {
    using namespace std::chrono;
    // steady_clock never goes backwards, so the difference taken in ms_since is not thrown off by
    // wall-clock changes.
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::string ms_since(uint64_t start) { return std::to_string(load_clock_ms() - start); }

bool programs_loaded() {
    // Images freed since they were kept, for example by their own code, are pruned before the
    // emptiness test.
    g_loaded_programs.erase(std::remove_if(g_loaded_programs.begin(), g_loaded_programs.end(),
                                           [](App* a) { return !app_is_loaded(a); }),
                            g_loaded_programs.end());
    return !g_loaded_programs.empty();
}

void forget_loaded_program(App* app) {
    g_loaded_programs.erase(std::remove(g_loaded_programs.begin(), g_loaded_programs.end(), app),
                            g_loaded_programs.end());
}

App* load_program(const char* path_arg, const char* source, bool compile_only, int mode) {
    SavedLoadState saved;
    App* caller = vm.app;
    const bool embedded = !g_embedded_path.empty() && path_arg == nullptr;
    const bool top = mode == kRunTopLevel;
    // kRunSeparateNested, or any non-top mode with no calling image, builds a stand-alone image.
    // The other nested modes share the caller's heap, stack and globals.
    const bool nested = !top && mode != kRunSeparateNested && caller != nullptr;
    // Paths keep their case for file access; the lower-cased copy is what is shown.
    const std::string path = path_arg != nullptr ? path_arg : "";
    const std::string shown_path = lower_ascii(path);
    // Logging is forced on for the load. The switches read while obtaining tokens may turn it off
    // again, and SavedLoadState restores the caller's setting afterwards.
    set_debug_log_enabled(true);

    // Progress display (top-level loads of files or text, not the carrier).
    const bool progress = top && !embedded;
    if (progress) begin_progress_display(shown_path);
    const uint64_t start = load_clock_ms();

    Diagnostics diag = make_load_diagnostics(&g_error_log, g_settings.warnings, !embedded);
    if (progress) debug_log_start(nullptr);
    // The previous error moves to the last-error slot and the current error text is cleared before
    // this load reports anything.
    copy_error_to_lasterror();
    set_error_text(nullptr);

    LoadPrinter printer{!embedded && top};
    if (top) {
        g_error_log.close();
        if (!embedded) {
            g_error_log.open(resolve_path(root_file("errorlog.txt")));
            g_error_log.write("ZAL compiler v." + version_text() + "\n");
            g_error_log.write("\n");
            g_error_log.write("Filename : " + (path_arg != nullptr ? shown_path : source_title(source)) + "\n");
        }
    }

    CompileLoad load;
    load.diag = &diag;
    reset_compile_load(load, g_settings.link_level);
    load.library_paths = library_folders();
    load.mode = mode;
    if (!embedded) load.progress = report_progress;
    ProgramTables tables;

    TokenSource from;
    from.path = path_arg;
    from.source = source;
    from.embedded = embedded;
    from.mode = mode;
    from.compile_only = compile_only;
    from.printer = printer;
    // Errors counted in diag while obtaining the tokens decide whether an image is built at all.
    TokenOutcome tokens = obtain_tokens(from, load, tables);
    if (load.switches.debug_log == 0) set_debug_log_enabled(false);
    if (!load.switches.debug_file.empty()) debug_log_start(load.switches.debug_file.c_str());

    if (g_settings.names_file) append_names_file(tables);

    // Node building.
    printer.print("Compiling...");
    const uint64_t compile_start = load_clock_ms();
    App* app = nullptr;
    BuildResult built;
    // When the tokens already produced errors no image is created, so app stays null and the
    // failure path below runs.
    if (diag.errors == 0) {
        std::string name = path_arg != nullptr ? name_part(path) : std::string();
        std::string folder = path_arg != nullptr ? folder_part(path) : std::string();
        // A nested image lives on its caller's heap, stack and globals.
        app = nested ? app_create_nested(caller, name.c_str(), folder.c_str(), mode)
                     : app_create(name.c_str(), folder.c_str(), mode);
        if (app == nullptr) load.report("Not enough memory to load the program", nullptr);
    }
    if (app != nullptr) {
        app->range_mode = g_settings.range_checks;
        app->explicit_mode = g_settings.explicit_mode;
        vm.app = app;
        BuildOptions options;
        options.diag = &diag;
        options.optimize = g_settings.optimizer;
        options.embedded = embedded;
        // Bodies are deferred only for tokens read from a compiled file in a load that will run.
        options.defer_bodies = tokens.from_compiled && !compile_only;
        options.making_executable = g_settings.make_executable;
        if (!embedded) options.progress = report_progress;
        const char* file = path_arg != nullptr ? load.intern_file(path) : nullptr;
        built = build_program(file, app, load.tokens, tables, options);
        remember_source_paths(app, embedded ? g_embedded_path : path, built.files);
        keep_deferred_bodies(app, load, tables, file, options, built);
        // vm.app goes back to the caller as soon as building ends. The image is made current again
        // only by the entry call below.
        vm.app = saved.app;
        // Only a top-level load needs an entry point. A nested image without one is built and
        // returned without running anything.
        if (top && built.entry == nullptr) load.report("No main entry point defined", nullptr, file);
    }
    load.tokens = TokenList{};
    load.heap = std::make_unique<CompileHeap>();

    // The compiled file written by this load stays only for a good compile.
    const bool failed = diag.errors > 0;
    if (path_arg != nullptr) {
        // An executable is written only for a good compile that produced stored bytes. Its name is
        // the compiled-file name with "exe" unless the settings give a name.
        if (g_settings.make_executable && !failed && !tokens.stored_program.empty()) {
            std::string exe = g_settings.executable_name.empty() ? compiled_file_name(path, "exe")
                                                                 : g_settings.executable_name;
            if (!write_carrier_executable(exe, tokens.stored_program))
                load.report("Cannot write the executable " + exe, nullptr);
        }
        // After a failed compile, the compiled file this load wrote is removed, except for a
        // library.
        if (failed && !load.switches.library && tokens.wrote_compiled)
            std::remove(resolve_path(compiled_file_name(path)).c_str());
    }

    // Read again after the executable step rather than reusing failed, so that a report made by
    // that step is counted too.
    const bool failed_now = diag.errors > 0;
    if (printer.on) {
        printer.print(" (" + ms_since(compile_start) + " ms)\n");
        printer.print("Completion time (" + ms_since(start) + " ms)\n");
        char counts[96];
        std::snprintf(counts, sizeof counts, "** %d error(s), %d warning(s)\n", diag.errors, diag.warnings);
        printer.print(counts);
        g_error_log.close();
    }
    if (failed_now) note_failure();
    // Errors are shown only when the display is not switched off and the load was meant to run.
    if (failed_now && !g_settings.no_error_display && !compile_only)
        display_compile_errors(path, diag.error_text, mode);
    if (progress) end_progress_display();

    // A compile-only load frees its image and returns null even when it succeeds. The defines are
    // released on both this path and the running path.
    if (failed_now || compile_only) {
        if (app != nullptr) app_free(app);
        release_load_defines();
        return nullptr;
    }

    if (top) create_application_variables(app, path);
    if (!embedded && top) {
        debug_log_write("Available memory " + std::to_string(arena::region_bytes()) + " bytes");
        debug_log_write((path_arg != nullptr ? name_part(path) : std::string(app->name)) + " started");
    }
    release_load_defines();

    // The entry procedure.
    bool result_true = false;
    bool has_result = false;
    if (built.entry != nullptr) {
        if (nested) {
            run_nested_entry(app, caller, built.entry, mode);
        } else {
            has_result = call_procedure(app, built.entry, {}, &result_true);
        }
    }
    // The entry may free its own image, and then nothing of it may be touched.
    if (!app_is_loaded(app)) return nullptr;   // it freed itself
    // Nested images go back to the caller without the keep decision below.
    if (!top) return app;

    // A top-level image stays only when its entry is WinMain and either returned a true value or,
    // returning nothing, has a main window. For example, WinMain returning 0 is freed even while a
    // window is open.
    bool keep = built.entry_is_winmain && (has_result ? result_true : has_keep_alive_window(app));
    if (!keep) {
        app_free(app);
        // The game loop runs whether or not the image is kept.
        game::run_game_loop_if_open();
        return nullptr;
    }
    g_loaded_programs.push_back(app);
    game::run_game_loop_if_open();
    return app;
}

void compile_file(const char* name, bool make_executable) {
    // Only the two fields set here are put back from the copy. The load always runs compile-only,
    // whatever the setting was before.
    StartupSettings saved = g_settings;
    g_settings.compile_only = true;
    g_settings.make_executable = make_executable;
    load_program(name, nullptr, true, kRunTopLevel);
    g_settings.compile_only = saved.compile_only;
    g_settings.make_executable = saved.make_executable;
}

}  // namespace zal
