// Pieces of the load driver shared by its files.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>
#include "compiler/compile_load.h"
#include "compiler/diagnostics.h"
#include "compiler/processor.h"

namespace zal {

struct App;
struct Node;

// The error log of the current top-level load (nested loads write into it).
ErrorLog& load_error_log();
// Writes to the error log when the load logs ("print" of the load steps).
struct LoadPrinter {
    bool on = false;
    void print(const std::string& text) const {
        if (on) load_error_log().write(text);
    }
};

// Milliseconds since an arbitrary start, for the timings of the load.
uint64_t load_clock_ms();
std::string ms_since(uint64_t start);   // "(12 ms)" figures: whole milliseconds

// Progress display of one top-level load: the status window (its tenth
// logic; drawing comes with the window system) and LOAD.ZAL.
void begin_progress_display(const std::string& path_shown);
void end_progress_display();
// Tenth of the bar: 1 + the whole part of 10 * position / total, 0 without
// a total.
int progress_tenth(long position, long total);
// The first position whose tenth is above `tenth` (the next redraw), or
// LONG_MAX when none is.
long first_position_above(int tenth, long total);

// Calls a procedure of app with number or text arguments. True when it left
// a result, whose truth goes to *result_true.
struct CallArgument {
    double number = 0;
    const char* text = nullptr;
};
bool call_procedure(App* app, Node* start, std::initializer_list<CallArgument> arguments, bool* result_true);
// Node of a procedure of app by name ("UPDATE"), or null.
Node* find_procedure_start(App* app, const char* name);

// Appends the names of the program's procedures, every registered built-in
// and every define to CC.TXT in the root folder.
void append_names_file(const ProgramTables& tables);

// Shows the compile errors: ShowError.zal from the root folder when it
// exists (and is not the failed program itself), else the "ERROR" box at
// top level.
void display_compile_errors(const std::string& path, const std::string& error_text, int run_mode);

// The token list of a load, from the carrier, source text, a current
// compiled file or the source file. Fills `wrote_compiled` when this load
// wrote the compiled file.
struct TokenSource {
    const char* path = nullptr;     // as given (case kept)
    const char* source = nullptr;   // source text or the carrier's bytes
    bool embedded = false;
    int mode = 0;
    bool compile_only = false;
    LoadPrinter printer;
};
struct TokenOutcome {
    bool wrote_compiled = false;
    bool from_compiled = false;
    std::string stored_program;   // making an executable: the stored bytes for the carrier
};
TokenOutcome obtain_tokens(const TokenSource& from, CompileLoad& load, ProgramTables& tables);

// The texts of the elements of LIBPATH%, in list order.
std::vector<std::string> library_folders();

// Shows the first version warning a compiled program's header calls for.
void show_version_warning(std::string_view plain);

}  // namespace zal
