// The message queue: a locked FIFO with a condition variable for the main
// loop's wait.
#include "ui/message_queue.h"
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include "platform/arena.h"
#include "vm/app_record.h"
#include "vm/vm_hooks.h"

namespace zal {

namespace {

std::mutex g_lock;
std::condition_variable g_arrived;
std::deque<QueuedMessage> g_queue;

// The program a release message names: either parameter may carry it
// (killapp gives it first, a closed form second); only a loaded one counts.
App* program_named_by(const QueuedMessage& m) {
    for (uint32_t address : {m.lparam, m.wparam}) {
        if (address == 0) continue;
        auto* app = static_cast<App*>(arena::pointer_from(static_cast<double>(address)));
        if (app_is_loaded(app)) return app;
    }
    return nullptr;
}

}  // namespace

void post_queued_message(uint32_t window, uint32_t message, uint32_t wparam, uint32_t lparam) {
    {
        std::lock_guard<std::mutex> guard(g_lock);
        g_queue.push_back(QueuedMessage{window, message, wparam, lparam});
    }
    g_arrived.notify_one();
}

bool take_message(QueuedMessage& out, int wait_ms) {
    std::unique_lock<std::mutex> guard(g_lock);
    if (g_queue.empty() && wait_ms > 0)
        g_arrived.wait_for(guard, std::chrono::milliseconds(wait_ms), [] { return !g_queue.empty(); });
    if (g_queue.empty()) return false;
    out = g_queue.front();
    g_queue.pop_front();
    return true;
}

void dispatch_message(const QueuedMessage& m) {
    if (m.message != kReleaseProgramMessage) return;
    if (App* app = program_named_by(m)) app_free(app);
}

void process_waiting_messages() {
    QueuedMessage m;
    while (take_message(m, 0)) dispatch_message(m);
}

void install_message_queue() {
    g_vm_hooks.post_message = post_queued_message;
    g_vm_hooks.process_messages = process_waiting_messages;
}

}  // namespace zal
