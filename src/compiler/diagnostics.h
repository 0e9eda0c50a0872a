// The one reporter of compile-time errors and warnings: counts, limits,
// the bracketed message that accumulates into the load's error text and
// ERROR%, and the line written to the error log.
#pragma once
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace zal {

struct Token;

// errorlog.txt of one top-level load (nested loads write into the same one).
struct ErrorLog {
    FILE* file = nullptr;
    bool pending_line_end = false;

    // Truncates; a file that cannot be opened is skipped silently.
    void open(const std::string& path);
    void close();
    bool is_open() const { return file != nullptr; }
    void write(std::string_view text);
};

// Per-load reporter state; a nested load (eval) reports into the same one.
struct Diagnostics {
    int errors = 0;
    int warnings = 0;
    std::string error_text;     // every error message of the load, in order
    bool warnings_on = false;   // start-up option W; #NOWARNING clears it
    bool error_log_on = false;  // on for non-embedded loads
    ErrorLog* log = nullptr;
    // Receives the accumulated error text after each error (ERROR%).
    std::function<void(const std::string&)> publish_error_text;
};

// Makes a Diagnostics whose error text goes to ERROR%.
Diagnostics make_load_diagnostics(ErrorLog* log, bool warnings_on, bool error_log_on);

// Passes stop once more than this many errors were counted.
constexpr int kPassErrorLimit = 63;
// The reporter records at most this many errors (and warnings).
constexpr int kReporterLimit = 257;

inline bool pass_should_stop(const Diagnostics& d) { return d.errors > kPassErrorLimit; }

// file: the file being compiled, or null; token: where (its own file wins);
// position: a character position when there is no token, else -1.
void report(Diagnostics& d, const char* file, std::string_view message, const Token* token, long position,
            bool is_warning);
inline void report_error(Diagnostics& d, const char* file, std::string_view message, const Token* token) {
    report(d, file, message, token, -1, false);
}

// A token as messages show it: a postfix token with a role byte shows the
// name it carries (a procedure's name without its flags and signature part,
// a variable's name), any other token its text.
std::string token_shown_text(const Token* token);

// Stores the text in the shared variable ERROR%.
void store_error_variable(const std::string& text);

}  // namespace zal
