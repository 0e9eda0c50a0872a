// The one report routine for errors met while ZAL code runs, processor
// exceptions, and the debug log.
#pragma once
#include <cstdint>
#include <string>
#include "vm/machine.h"

namespace zal {

struct ErrorSwitches {
    bool boxes_shown = true;       // "ZAL Runtime Error" boxes
};
extern ErrorSwitches g_error_switches;

// The diagnostic text of a runtime error at the current node.
std::string compose_runtime_diagnostic(const char* message);
// Name of a processor exception code ("Access violation", ...).
const char* exception_name(uint32_t code);
// Reports a processor exception caught by a run loop (message, ERROR%).
void handle_processor_exception(App* app, const char* proc_name, uint32_t code, uintptr_t address);

// ERROR% text, when set, is copied into LASTERROR% (every procedure call).
void copy_error_to_lasterror_slow();
// The ERROR% record found last and its name hash.
extern Var* g_error_record;
extern uint32_t g_error_hash;
// The shared list is going: the records found last go with it.
void forget_error_records();
inline void copy_error_to_lasterror() {
    Var* e = g_error_record;
    if (e && !e->data && e->name && e->hash == g_error_hash) return;   // no text: nothing to copy
    copy_error_to_lasterror_slow();
}
// Stores a text into ERROR% (null clears it).
void set_error_text(const char* text);

// Appends a dated line to the debug log (when enabled).
void write_log_line(const char* text);
// Shows the error box; true when the user chose Cancel.
bool show_runtime_error_box(const std::string& text);
// After Cancel: the shut-down steps, then the thread ends.
[[noreturn]] void shut_down_after_cancel();
// HALT: ends the calling thread (the process, on the main thread).
[[noreturn]] void halt_thread();

}  // namespace zal
