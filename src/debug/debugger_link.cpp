/*
 * Serves an external debugger through registry values. The line hook runs before each statement
 * and serves pending commands when a line number repeats or a second has passed. On a breakpoint
 * hit or a step it stops and polls every 100 ms until a command releases the program. Commands
 * arrive as one bar-separated text in IDE: BREAK, CLEAR, RUNTO and RUN change the shared
 * breakpoint table, step words set the step state in g_debugger, and other words go to
 * debugger_view, whose reply is written to RUNTIME. A missing RUNNING value, or a missing key
 * while stopped, ends the process.
 */
#include "debug/debugger_link.h"

#include <cstdio>
#include <cstdlib>
#include "debug/breakpoint_table.h"
#include "debug/source_position.h"
#include "vm/exit_status.h"
#include "platform/clock.h"
#include "platform/numtext.h"
#include "platform/registry_store.h"
#include "platform/text.h"
#include "vm/machine.h"
#include "vm/vm_hooks.h"

namespace zal {

DebuggerState g_debugger;

namespace {

constexpr uint32_t kServiceMs = 100;
constexpr uint32_t kPeriodicMs = 1000;
constexpr size_t kCommandUnits = 1024;
constexpr size_t kReplyBytes = 32768;

// _Exit skips atexit handlers and static destructors, so stdio buffers are flushed by hand first.
// The process status comes from exit_status().
[[noreturn]] void end_debugged_program() {
    for (const char* value : {"RUNNING", "IDE", "RUNTIME"}) delete_debugger_value(value);
    std::fflush(nullptr);
    std::_Exit(exit_status());
}

// Empty tokens are dropped, so "BREAK||a.src|12|" gives BREAK, a.src and 12. The loop runs while
// start <= size so that the piece after the last bar is taken.
std::vector<std::string> split_tokens(const std::string& text) {
    std::vector<std::string> tokens;
    size_t start = 0;
    while (start <= text.size()) {
        size_t bar = text.find('|', start);
        if (bar == std::string::npos) bar = text.size();
        if (bar > start) tokens.push_back(text.substr(start, bar - start));
        start = bar + 1;
    }
    return tokens;
}

int32_t line_number(const std::string& token) { return to_int32(text_to_number(token.c_str())); }

// Tokens each view takes after its word; -1: all that remain.
int view_argument_count(const std::string& word) {
    if (word == "LOCALSTACK" || word == "STACKPARAMS" || word == "STACK" || word == "APPLICATION" ||
        word == "DISASM")
        return 1;
    if (word == "TRACE") return -1;
    return 0;
}

// A blank line, VAR, the count of lines kept, then one line each: lines "a|1" and "b|2" give
// "\nVAR\n2\na|1\nb|2". Sixteen bytes are held back for the header and the count.
std::string reply_text(const std::vector<std::string>& lines) {
    std::string body;
    size_t count = 0;
    for (const std::string& line : lines) {
        // A reply that would pass the buffer is cut after its last whole line.
        if (body.size() + line.size() + 1 + 16 > kReplyBytes) break;
        body += "\n" + line;
        ++count;
    }
    return "\nVAR\n" + std::to_string(count) + body;
}

}  // namespace

// The elapsed time is found by unsigned subtraction, so a tick counter that wraps still gives the
// right difference. The wait ends after more than 1000 ms.
bool debugger_key_exists() {
    uint32_t first = tick_ms();
    for (;;) {
        if (registry_key_exists(kDebuggerKey)) return true;
        if (tick_ms() - first > kPeriodicMs) return false;
        sleep_ms(kServiceMs);
    }
}

void set_debugger_value(const char* value, const std::string& text) {
    if (!debugger_key_exists()) return;   // the program never makes the key
    std::u16string wide = narrow_to_wide(text);
    // The registry text is stored as UTF-16 with an explicit terminating zero unit.
    wide.push_back(u'\0');
    registry_set_text(kDebuggerKey, value, wide);
}

void delete_debugger_value(const char* value) { registry_delete_value(kDebuggerKey, value); }

bool debugger_service(const char* stop_file, bool stopped) {
    std::u16string command;
    // The command is read before the connection checks, but nothing is done with it if the checks
    // end the process.
    bool has_command = registry_get_text(kDebuggerKey, "IDE", command);
    if (registry_key_exists(kDebuggerKey)) {
        if (!registry_value_exists(kDebuggerKey, "RUNNING")) end_debugged_program();
    } else if (stopped) {
        // Nobody can release a program whose debugger took the key away.
        end_debugged_program();
    }
    if (!has_command) return false;
    delete_debugger_value("IDE");
    // A command longer than 1024 UTF-16 units is cut, which can shorten or lose its last token.
    if (command.size() > kCommandUnits) command.resize(kCommandUnits);
    std::vector<std::string> tokens = split_tokens(wide_to_narrow(command));

    bool released = false;
    bool viewed = false;
    std::vector<std::string> reply;
    const std::string stop = stop_file ? stop_file : "";
    for (size_t i = 0; i < tokens.size(); ++i) {
        const std::string& word = tokens[i];
        size_t rest = tokens.size() - i - 1;
        if (word == "BREAK") {
            // A BREAK without both a file and a line ends the whole command, not just this word.
            if (rest < 2) break;
            toggle_breakpoint(g_breakpoints, lower_ascii(tokens[i + 1]), line_number(tokens[i + 2]), 0);
            i += 2;
        } else if (word == "STOP") {
            g_debugger.step_mode = STEP_RUN;
            end_debugged_program();
        } else if (word == "CLEAR") {
            clear_breakpoints(g_breakpoints);
        } else if (word == "RUNTO" && stopped) {
            if (rest < 2) break;
            g_debugger.step_mode = STEP_RUN;
            std::string file = lower_ascii(tokens[i + 1]);
            // Earlier run-to targets in the same file are dropped first. A one-shot toggle never
            // removes, so a permanent breakpoint on that line stays beside the new target.
            drop_one_shot_breakpoints(g_breakpoints, file);
            toggle_breakpoint(g_breakpoints, file, line_number(tokens[i + 2]), 1);
            released = true;
            i += 2;
        } else if (word == "STEPOVER" && stopped) {
            g_debugger.step_mode = STEP_OVER;
            g_debugger.step_depth = vm.app ? vm.app->call_depth : 0;
            released = true;
        } else if (word == "STEPINTO" && stopped) {
            g_debugger.step_mode = STEP_INTO;
            released = true;
        } else if (word == "RUN") {
            // While running, stop is empty and no entry has an empty file, so nothing is dropped.
            drop_one_shot_breakpoints(g_breakpoints, stop);
            g_debugger.step_mode = STEP_RUN;
            released = true;
        } else {
            int wanted = view_argument_count(word);
            std::vector<std::string> args;
            if (wanted < 0) {
                args.assign(tokens.begin() + static_cast<long>(i) + 1, tokens.end());
            } else if (static_cast<size_t>(wanted) <= rest) {
                args.assign(tokens.begin() + static_cast<long>(i) + 1,
                            tokens.begin() + static_cast<long>(i) + 1 + wanted);
            } else if (word == "LOCALSTACK" || word == "STACKPARAMS") {
                // The other views still run when their argument is missing, with empty args.
                continue;   // without its frame address the view is not made
            }
            std::vector<std::string> lines;
            if (debugger_view(word, args, lines)) {
                // Only the last recognised view's reply is kept and sent.
                reply = std::move(lines);
                viewed = true;
                // Argument tokens are skipped only when the word was a view. Otherwise they are
                // read as words in turn.
                i += args.size();
            }
        }
    }
    if (viewed && debugger_key_exists()) set_debugger_value("RUNTIME", reply_text(reply));
    return released;
}

void stop_and_serve(const char* file, uint32_t line) {
    char event[512];
    // For example "\nBREAK\nmain.src\n42". A longer file name is cut to fit the 512-byte buffer.
    std::snprintf(event, sizeof event, "\nBREAK\n%s\n%d", file, static_cast<int>(line));
    if (debugger_key_exists()) set_debugger_value("RUNTIME", event);
    // No window messages are processed while the program is stopped.
    for (;;) {
        sleep_ms(kServiceMs);
        // A STOP command, or a lost connection, never returns here; end_debugged_program ends the
        // process.
        if (debugger_service(file, true)) return;
    }
}

void line_hook(const char* file, uint32_t line) {
    if (!file) file = "<null>";
    // A line number equal to the last one, even in another file, only serves commands and never
    // checks breakpoints or steps. A statement with several hooks on one line therefore stops only
    // once.
    if (line == g_debugger.last_line) {
        debugger_service(file, false);
        return;
    }
    g_debugger.last_line = line;
    uint32_t now = tick_ms();
    if (now - g_debugger.last_service >= kPeriodicMs) {
        debugger_service(file, false);
        g_debugger.last_service = now;
    }
    bool hit = take_breakpoint_hit(g_breakpoints, file, static_cast<int32_t>(line));
    // When running, only a breakpoint hit stops the program.
    if (!hit && g_debugger.step_mode == STEP_RUN) return;
    // Under a step over, lines deeper than the recorded call depth run on, so called procedures
    // are stepped over.
    if (!hit && g_debugger.step_mode == STEP_OVER && vm.app && vm.app->call_depth > g_debugger.step_depth) return;
    stop_and_serve(file, line);
}

void debugger_stop_at_error(Node* node) {
    if (!node) return;
    stop_and_serve(node_file_text(vm.app, node).c_str(), node->line);
}

// From here on runtime errors reach debugger_stop_at_error, which stops at the failing node's file
// and line.
void install_debugger_stop() {
    g_vm_hooks.debugger_stop = debugger_stop_at_error;
    g_vm_hooks.debugger_attached = true;
}

}  // namespace zal
