#include "ui/event_list.h"

#include <algorithm>
#include <deque>

#include "platform/arena.h"
#include "platform/numtext.h"
#include "vm/app_record.h"

namespace zal {

namespace {

struct EventEntry {
    App* app;
    ws::Handle window;
    uint32_t code;
    uint32_t id;
    ProcedureRef procedure;
};

std::deque<EventEntry>& entries() {
    static std::deque<EventEntry> list;
    return list;
}

bool is_child_of(ws::Handle child, ws::Handle parent) {
    ws::Window* w = ws::find_window(child);
    return w && w->parent == parent;
}

// The notification header a program reaches through the second parameter:
// sender window, sender id, code (three 32-bit words in the arena).
bool read_notify_header(uint32_t address, uint32_t& sender, uint32_t& id, uint32_t& code) {
    // Only a live block of at least three words is read.
    void* block = arena::pointer_from(static_cast<double>(address));
    if (!address || arena::block_size(block) < 12) return false;
    const auto* words = static_cast<const uint32_t*>(block);
    sender = words[0];
    id = words[1];
    code = words[2];
    return true;
}

}  // namespace

void add_event(App* app, ws::Handle window, uint32_t code, uint32_t id, double procedure) {
    entries().push_front(EventEntry{app, window, code, id, procedure_ref(procedure)});
}

void clear_events(ws::Handle window) {
    auto& list = entries();
    if (window == 0) {
        list.clear();
        return;
    }
    list.erase(std::remove_if(list.begin(), list.end(), [&](const EventEntry& e) { return e.window == window; }), list.end());
}

void remove_program_events(App* app) {
    auto& list = entries();
    list.erase(std::remove_if(list.begin(), list.end(), [&](const EventEntry& e) { return e.app == app; }), list.end());
}

bool event_list_empty() { return entries().empty(); }

int dispatch_events(ws::Handle window, uint32_t message, uint32_t param1, uint32_t param2) {
    const auto& list = entries();
    const EventEntry* winner = nullptr;
    if (message == ws::WM_COMMAND) {
        for (const EventEntry& e : list)
            if (e.id == ws::low_word(param1) && e.code == ws::high_word(param1) && is_child_of(e.window, window)) {
                winner = &e;
                break;
            }
    } else if (message == ws::WM_NOTIFY) {
        uint32_t sender, id, code;
        if (read_notify_header(param2, sender, id, code))
            for (const EventEntry& e : list)
                if (e.code == code && e.id == id && e.window == sender) {
                    winner = &e;
                    break;
                }
    }
    if (!winner)
        for (const EventEntry& e : list)
            if (e.code == message && ((e.id == 0 && e.window == window) || (e.id != 0 && e.id == ws::low_word(param1)))) {
                winner = &e;
                break;
            }
    if (!winner) return 1;
    // The entry may go while its procedure runs: the call uses a copy.
    ProcedureRef procedure = winner->procedure;
    return call_window_procedure(procedure, window, message, param1, param2);
}

int call_window_procedure(const ProcedureRef& procedure, uint32_t window, uint32_t message, uint32_t param1,
                          uint32_t param2) {
    App* app = procedure.owner;
    if (!procedure.start || !app_is_loaded(app) || app->freed) return 1;
    App* saved = vm.app;
    vm.app = app;
    // Held one level deeper, so that a program released by its own
    // procedure stays readable until the result is taken here.
    app->call_depth++;
    Cell* before = app->stack_top;
    set_save_mark();
    push_number(window);
    push_number(message);
    push_number(param1);
    push_number(param2);
    run_procedure(app, procedure.start, nullptr);
    vm.app = app;
    release_save_mark();
    // A procedure without a result counts as 0, as anywhere a result is expected.
    int proceed = 0;
    if (app->stack_top != before) proceed = to_int32(cell_number(pop_cell()));
    app->stack_top = before;
    vm.app = saved;
    if (--app->call_depth == 0 && app->freed) release_app_now(app);
    return proceed;
}

}  // namespace zal
