// The runtime thread's message loop over the window system: messages
// posted to windows and the thread message that releases a program, taken
// by the main loop, the modal loop, processmessages and handlemessage.
// Any thread may post.
#pragma once
#include <cstdint>
#include "platform/window_system.h"

namespace zal {

// Thread message: release the program image named by a parameter.
constexpr uint32_t kReleaseProgramMessage = 0x8001;

struct QueuedMessage {
    uint32_t window = 0;
    uint32_t message = 0;
    uintptr_t wparam = 0;
    intptr_t lparam = 0;
};

void post_queued_message(uint32_t window, uint32_t message, uint32_t wparam, uint32_t lparam);
// The next message, waiting up to wait_ms for one (0: no wait, < 0: no
// limit). False when none came; when the input has ended (the script's
// last step, the desktop window closed) every program is released.
bool take_message(QueuedMessage& out, int wait_ms);
// Applies the window's accelerators, translates and dispatches; the
// release message frees its program when that is still loaded.
void dispatch_message(const QueuedMessage& m);
// Dispatches every waiting message, without waiting for more.
void process_waiting_messages();
// Routes the machine's posting, pumping and release hooks to the window
// system, and windowed message boxes onto the screen.
void install_message_queue();

}  // namespace zal
