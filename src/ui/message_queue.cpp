/*
 * Connects the machine's message hooks to the window system queue. take_message turns window
 * system messages into QueuedMessage and, once input has ended and no message came, frees every
 * program. dispatch_message itself handles the release message, accelerators and Escape on a
 * recorded form, and passes everything else to the window system.
 */
#include "ui/message_queue.h"

#include "platform/arena.h"
#include "ui/accelerators.h"
#include "ui/message_box_window.h"
#include "ui/window_record.h"
#include "vm/app_record.h"
#include "vm/vm_hooks.h"

namespace zal {

namespace {

// The program a release message names: either parameter may carry it
// (killapp gives it first, a closed form second); only a loaded one counts.
App* program_named_by(const QueuedMessage& m) {
    // lparam is tried before wparam. Each is read as a 32-bit arena reference, and the first one
    // that names a loaded program wins.
    for (uintptr_t address : {static_cast<uintptr_t>(m.lparam), m.wparam}) {
        if (address == 0) continue;
        auto* app = static_cast<App*>(arena::pointer_from(static_cast<double>(static_cast<uint32_t>(address))));
        if (app_is_loaded(app)) return app;
    }
    return nullptr;
}

// Frees the head of vm.apps each time until the list is empty.
void release_all_programs() {
    while (vm.apps) app_free(vm.apps);
}

uint32_t main_window_hook(App* app) { return main_form_of(app); }

}  // namespace

void post_queued_message(uint32_t window, uint32_t message, uint32_t wparam, uint32_t lparam) {
    ws::post_message(window, message, wparam, static_cast<intptr_t>(lparam));
}

bool take_message(QueuedMessage& out, int wait_ms) {
    ws::Message m;
    if (ws::get_message(m, wait_ms)) {
        out = QueuedMessage{m.window, m.message, m.wparam, m.lparam};
        return true;
    }
    // Checked only when no message came, so messages already queued are still taken first.
    if (ws::input_has_ended()) release_all_programs();
    return false;
}

void dispatch_message(const QueuedMessage& m) {
    if (m.message == kReleaseProgramMessage) {
        if (App* app = program_named_by(m)) app_free(app);
        return;
    }
    ws::Message message{m.window, m.message, m.wparam, m.lparam};
    // Accelerators are tried only for messages aimed at a window; a key they match is not
    // dispatched.
    if (m.window && apply_accelerators(message)) return;
    // The Escape key closes the form or dialog it was typed in, as the
    // handheld's close button did.
    if (m.message == ws::WM_KEYDOWN && m.wparam == ws::VK_ESCAPE && m.window) {
        // Climbs the parents to the top-level window. Escape closes that window only when it has a
        // record; otherwise the key is dispatched as usual.
        ws::Handle top = m.window;
        while (ws::Window* w = ws::find_window(top)) {
            if (!w->parent) break;
            top = w->parent;
        }
        if (find_record(top)) {
            ws::send_message(top, ws::WM_CLOSE, 0, 0);
            return;
        }
    }
    ws::dispatch_message(message);
}

void process_waiting_messages() {
    QueuedMessage m;
    while (take_message(m, 0)) dispatch_message(m);
}

void install_message_queue() {
    g_vm_hooks.post_message = post_queued_message;
    g_vm_hooks.process_messages = process_waiting_messages;
    g_vm_hooks.main_window = main_window_hook;
    g_vm_hooks.suspend_form_events = park_window_procedures;
    g_vm_hooks.release_windows = release_program_windows;
    install_screen_message_box();
}

}  // namespace zal
