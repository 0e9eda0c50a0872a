// The runtime thread's message queue: messages posted to windows and the
// thread message that releases a program, taken by the main loop,
// processmessages and handlemessage. Any thread may post.
#pragma once
#include <cstdint>

namespace zal {

// Thread message: release the program image named by a parameter.
constexpr uint32_t kReleaseProgramMessage = 0x8001;

struct QueuedMessage {
    uint32_t window = 0;
    uint32_t message = 0;
    uint32_t wparam = 0;
    uint32_t lparam = 0;
};

void post_queued_message(uint32_t window, uint32_t message, uint32_t wparam, uint32_t lparam);
// Removes the oldest message into `out`, waiting up to wait_ms for one to
// arrive (0: no wait). False when none came.
bool take_message(QueuedMessage& out, int wait_ms);
// Window messages go to the window system once there is one; the release
// message frees its program when that is still loaded.
void dispatch_message(const QueuedMessage& m);
// Dispatches every waiting message, without waiting for more.
void process_waiting_messages();
// Routes the machine's posting and pumping hooks to this queue.
void install_message_queue();

}  // namespace zal
