// The message loop that keeps the process alive while programs stay loaded,
// and the orderly shut-down of the process.
#pragma once

namespace zal {

void run_message_loop_while_loaded();
// Frees the shared variables, writes the reports, removes the debugger's
// values and releases what start-up made.
void shut_down();

}  // namespace zal
