// The event list: procedures a program attaches to single messages,
// commands and notifications of a window (ADDEVENT), newest first.
#pragma once
#include <cstdint>
#include "platform/window_system.h"
#include "ui/window_record.h"

namespace zal {

void add_event(App* app, ws::Handle window, uint32_t code, uint32_t id, double procedure);
// Removes the entries of a window, or every entry for window 0.
void clear_events(ws::Handle window);
void remove_program_events(App* app);
bool event_list_empty();
// Calls the procedure of the first matching entry and answers its
// result, or 1 without a match.
int dispatch_events(ws::Handle window, uint32_t message, uint32_t param1, uint32_t param2);

// Calls a ZAL procedure with (window, message, param1, param2) in the
// program it belongs to, the machine's registers saved around the call.
// The integer of its result is the proceed flag (1 when it cannot run).
int call_window_procedure(const ProcedureRef& procedure, uint32_t window, uint32_t message, uint32_t param1,
                          uint32_t param2);

}  // namespace zal
