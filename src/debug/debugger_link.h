// The link to an external debugger: one key of the registry store holding
// "IDE" (commands, written by the debugger), "RUNNING" (present while the
// debugger is connected) and "RUNTIME" (the program's events and replies).
// The line hook before each statement stops at breakpoints and steps, then
// serves the debugger's commands every 100 ms until one releases the
// program.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zal {

struct Node;

enum StepMode : uint32_t { STEP_RUN = 0, STEP_OVER = 1, STEP_INTO = 2 };

struct DebuggerState {
    uint32_t step_mode = STEP_RUN;
    uint32_t last_line = 0xFFFFFFFFu;
    uint32_t last_service = 0;    // tick of the last periodic service
    // Call depth of the stop a step over left: deeper line hooks (the
    // procedures the stepped line calls) do not stop.
    uint32_t step_depth = 0;
};

extern DebuggerState g_debugger;

// True when the key opens, waiting up to one second for it.
bool debugger_key_exists();
void set_debugger_value(const char* value, const std::string& text);
void delete_debugger_value(const char* value);

void line_hook(const char* file, uint32_t line);
// Reads and performs one command text; true when it released the program.
bool debugger_service(const char* stop_file, bool stopped);
// Announces a stop at (file, line) and serves the debugger until released.
void stop_and_serve(const char* file, uint32_t line);
// A runtime error under the debugger stops at its node.
void debugger_stop_at_error(Node* node);

// Evaluates one expression of a trace request in the running program's
// scope (a nested load, leaving its value on the stack or setting ERROR%).
// The load driver sits above this layer and installs it at start-up;
// without it every expression shows 0.
using ExpressionRunner = void (*)(const char* expression);
void set_expression_runner(ExpressionRunner run);

// One view request's reply lines; name is the command word, args the
// tokens it takes. False when the word is no view.
bool debugger_view(const std::string& name, const std::vector<std::string>& args, std::vector<std::string>& lines);

}  // namespace zal
