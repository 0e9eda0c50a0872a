// The token list of a load: from the carrier, from source text, from a
// current compiled file, or by compiling the source file (and saving the
// compiled file).
#include <string>
#include "compiler/linker.h"
#include "compiler/preprocessor.h"
#include "compiler/source_files.h"
#include "compiler/zac_format.h"
#include "host/loader.h"
#include "host/loader_internal.h"
#include "host/settings.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace zal {

namespace {

// Built from g_settings on each call, so a settings change between loads is seen by the next one.
ProcessOptions process_options() {
    ProcessOptions options;
    options.debug = g_settings.debug;
    options.profile = g_settings.profile;
    return options;
}

// A conditional block still open at the end of the parse is reported as a missing endif. Token
// processing runs only while the diagnostics count no errors, so a failed parse never reaches the
// tables.
void parse_and_process(CompileLoad& load, ProgramTables& tables, const char* file) {
    if (conditional_left_open(load)) load.report(kEndifMissing, nullptr, file);
    if (load.diag->errors == 0) process_tokens(load, tables, file, process_options());
}

// The link level comes from the load's own switches, not from g_settings. The load's progress
// callback is passed on so that linking can report progress too.
void link_stage(CompileLoad& load, const char* file) {
    LinkOptions options;
    options.link_level = load.switches.link_level;
    options.debug = g_settings.debug;
    options.progress = load.progress;
    link_program(*load.heap, load.tokens, file, options);
}

// Prints "Linking..." and then the elapsed time on the same line, e.g. "Linking... (12 ms)".
void link_with_timing(CompileLoad& load, const char* file, const LoadPrinter& printer) {
    uint64_t start = load_clock_ms();
    printer.print("Linking...");
    link_stage(load, file);
    printer.print(" (" + ms_since(start) + " ms)\n");
}

// The version warning is shown before decoding, so it appears even when the decode then fails. An
// embedded program decodes with an empty ZacProgress and reports no progress, while a file reports
// through the load's callback.
bool decode_plain(const std::string& plain, CompileLoad& load, const char* file, bool embedded) {
    show_version_warning(plain);
    ZacProgress progress = embedded ? ZacProgress() : load.progress;
    return decode_zac(plain, *load.heap, load.tokens, file, progress);
}

// Any of debug, recompile, compile-only, profile or memory tracking forces a compile from source,
// even when the compiled file is current.
bool use_compiled_file() {
    return !g_settings.debug && !g_settings.recompile && !g_settings.compile_only && !g_settings.profile &&
           !g_settings.memory_tracking;
}

}  // namespace

// A text whose header does not parse gives no warning; a box opens only when zac_version_warning
// returns a text.
void show_version_warning(std::string_view plain) {
    ZacHeader header;
    if (!parse_zac_header(plain, header)) return;
    if (const char* warning = zac_version_warning(header)) message_box("Runtime Error", warning, MB_OK);
}

// The cases are tried in order: an embedded program, source text with no path, a compiled file
// (named directly or current beside the source), and last the source file, which is compiled and
// then saved as an executable or as a compiled file. The outcome tells the caller which of these
// happened.
TokenOutcome obtain_tokens(const TokenSource& from, CompileLoad& load, ProgramTables& tables) {
    TokenOutcome outcome;
    const bool top = from.mode == kRunTopLevel;
    const LoadPrinter& printer = from.printer;
    // top_printer prints only for a top-level load whose printer is on, so nested loads stay
    // silent about timing. The save messages further down use printer itself.
    LoadPrinter top_printer{printer.on && top};

    if (from.embedded) {
        // The length comes from g_embedded_size, which find_embedded_program sets, so the text may
        // hold zero bytes. It is unscrambled in place with zac_key before decoding, and a damaged
        // program still yields from_compiled.
        std::string plain(from.source, g_embedded_size);
        zac_unscramble(plain, zac_key());
        if (!decode_plain(plain, load, nullptr, true)) load.report("The embedded program is damaged", nullptr);
        outcome.from_compiled = true;
        return outcome;
    }
    // With no path, the text (an empty one when source is null) is parsed with no file name; only
    // a top-level load is linked, and nothing is saved.
    if (from.path == nullptr) {
        uint64_t start = load_clock_ms();
        parse_source(load, nullptr, from.source != nullptr ? from.source : "", 0, -1, -1, from.mode);
        parse_and_process(load, tables, nullptr);
        top_printer.print("Total parsing time (" + ms_since(start) + " ms)\n");
        if (top && load.diag->errors == 0) link_with_timing(load, nullptr, top_printer);
        return outcome;
    }

    const std::string path = from.path;
    const std::string compiled = compiled_file_name(path);
    // A .zac named directly is its own compiled file; there is no source to fall back on.
    const bool direct = lower_ascii(path.substr(path.size() >= 4 ? path.size() - 4 : 0)) == ".zac";
    std::string plain;
    const uint64_t check_start = load_clock_ms();   // the check reads the file the load then uses
    // A direct .zac is always decoded. Otherwise, the compiled file is used only when
    // use_compiled_file allows it and compiled_file_is_current agrees, and that check also fills
    // plain, so the file is not read a second time. Example: "game.ZAC" lowers to ".zac" and is
    // direct.
    if (direct || (use_compiled_file() && compiled_file_is_current(path, compiled, &plain))) {
        uint64_t start = check_start;
        top_printer.print("Loading zac file...");
        const std::string& file = direct ? path : compiled;
        if (load.progress) load.progress(("Loading (" + name_part(file) + ")...").c_str(), 0, 0);
        const char* interned = load.intern_file(file);
        // For a direct file, plain is still empty here and has to be read now. For the checked
        // file, an empty plain counts as a failed read.
        bool read = direct ? read_zac_file(file, plain) : !plain.empty();
        if (read && decode_plain(plain, load, interned, false)) {
            top_printer.print(" (" + ms_since(start) + " ms)\n");
            outcome.from_compiled = true;
            return outcome;
        }
        // Damaged after the check: compile the source instead.
        reset_compile_load(load, g_settings.link_level);
        // A direct .zac has no source to fall back on, so its load ends with the report. A checked
        // compiled file falls through to compiling the source.
        if (direct) {
            load.report("The compiled file is damaged", nullptr, file.c_str());
            return outcome;
        }
    }

    uint64_t start = load_clock_ms();
    top_printer.print("Parsing...\n");
    const char* file = load.intern_file(path);
    parse_source_file(load, file, 0, from.mode);   // an unreadable file parses as empty
    parse_and_process(load, tables, file);
    top_printer.print("Total parsing time (" + ms_since(start) + " ms)\n");
    // Any error returns before linking and saving, so a failed compile never replaces the compiled
    // file.
    if (load.diag->errors > 0) return outcome;
    if (top) link_with_timing(load, file, top_printer);
    // Library programs and debug loads are never saved.
    if (load.switches.library || g_settings.debug) return outcome;

    const bool make_exe = g_settings.make_executable;
    // No compiled file is written when the program's own switch asks for none or when --check is
    // running.
    const bool no_zac = load.switches.no_zac || g_settings.check_only;
    start = load_clock_ms();
    if (!no_zac && !make_exe && top) printer.print("Saving zac file...");
    if (make_exe) printer.print("Creating EXE file...");
    // An executable takes the compiled program straight into the carrier;
    // the compiled file beside the source is left as it was.
    if (make_exe) {
        if (load.progress) load.progress(("Saving (" + name_part(compiled) + ")...").c_str(), 0, 0);
        outcome.stored_program = encode_zac(load.tokens, g_settings.target_pc, zac_key(), load.progress);
    } else if (!no_zac) {
        outcome.wrote_compiled = write_zac_file(compiled, load.tokens, g_settings.target_pc, load.progress);
    }
    // The time closes exactly the start message printed above: it is printed when an executable is
    // made, or when a compiled file is saved at top level. Example: a nested load with no_zac
    // false and no executable printed no start message, and (false || true) && true holds, so no
    // time is printed either.
    if (!((no_zac || !top) && !make_exe)) printer.print(" (" + ms_since(start) + " ms)\n");
    return outcome;
}

}  // namespace zal
