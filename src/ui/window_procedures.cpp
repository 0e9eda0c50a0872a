/*
 * Routes each message of a program's windows to ZAL code first and runs the runtime's own handling
 * only when that code leaves the proceed flag at 1. Forms, dialogs and controls call the record's
 * procedure and then the event list; registered-class windows call their class's procedure in
 * place of the record's. Forms and dialogs also pass activation and setting changes to the shell.
 * Every kind drops its record and events on WM_DESTROY. Dialog commands and closes write the
 * shared modal state that showmodal's loop reads, and the registered classes and colour brushes
 * are process-wide lists kept in function statics.
 */
#include "ui/window_procedures.h"

#include <algorithm>
#include <vector>

#include "platform/arena.h"
#include "platform/gdi.h"
#include "registry/registry.h"
#include "ui/event_list.h"
#include "ui/menu_bar.h"
#include "ui/window_record.h"
#include "vm/shell.h"

namespace zal {

using namespace ws;

namespace {

// Lookups compare only the name's hash, so two names with equal hashes count as one class.
struct RegisteredClass {
    std::string name;
    uint32_t hash;
    ProcedureRef procedure;
};

std::vector<RegisteredClass>& registered_classes() {
    static std::vector<RegisteredClass> list;
    return list;
}

// Message parameters are cut to 32 bits before they reach ZAL code.
uint32_t as_param(uintptr_t v) { return static_cast<uint32_t>(v); }

// Steps 1 to 3 of every window procedure: the record's procedure, then the
// event list. The proceed flag is 1 when nothing ran.
int common_dispatch(Handle window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    // The procedure is copied before the call because the call may destroy the window and its
    // record. A procedure result of 0 stops the message before the event list.
    int proceed = 1;
    WindowRecord* r = find_record(window);
    if (r && r->procedure) {
        ProcedureRef procedure = r->procedure;
        proceed = call_window_procedure(procedure, window, message, as_param(wparam), as_param(lparam));
    }
    if (proceed != 0 && !event_list_empty()) proceed = dispatch_events(window, message, as_param(wparam), as_param(lparam));
    return proceed;
}

gdi::Handle color_brush(uint32_t color);

// Relies on the colour-request messages forming one contiguous range, from the edit request to the
// static request.
bool is_color_request(uint32_t message) { return message >= WM_CTLCOLOREDIT && message <= WM_CTLCOLORSTATIC; }

// Colours of a control, asked by the control from its parent.
intptr_t answer_color_request(Handle window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    // lparam carries the control's handle and wparam the device context. With only a text colour,
    // the background is button face and so is the returned brush. With a back colour, that
    // colour's brush is returned. With neither, default handling answers.
    WindowRecord* control = find_record(static_cast<Handle>(lparam));
    auto dc = static_cast<gdi::Handle>(wparam);
    if (control && control->text_color) {
        gdi::set_text_color(dc, control->text_color);
        gdi::set_bk_color(dc, gdi::kColorButtonFace);
    }
    if (control && control->back_color) {
        gdi::set_bk_color(dc, control->back_color);
        return static_cast<intptr_t>(color_brush(control->back_color));
    }
    if (control && control->text_color) return static_cast<intptr_t>(color_brush(gdi::kColorButtonFace));
    return def_window_proc(window, message, wparam, lparam);
}

intptr_t erase_background(Handle window, uintptr_t wparam) {
    WindowRecord* r = find_record(window);
    // White is used when there is no record or no back colour. The return of 1 reports the
    // background as erased.
    uint32_t color = r && r->back_color ? r->back_color : 0xFFFFFF;
    gdi::fill_solid(static_cast<gdi::Handle>(wparam), client_rect(window), color);
    return 1;
}

// Brushes answered to colour requests, one per colour for the process.
gdi::Handle color_brush(uint32_t color) {
    // One brush is created per distinct colour and none is deleted, so the list gains an entry for
    // each new colour the process uses.
    static std::vector<std::pair<uint32_t, gdi::Handle>> brushes;
    for (auto& b : brushes)
        if (b.first == color) return b.second;
    gdi::Handle h = gdi::create_solid_brush(color);
    brushes.emplace_back(color, h);
    return h;
}

// A proceed of 0 answers 1. Any other value answers 0; for example, a proceed of 2 answers 0.
intptr_t flag_result(int proceed) { return proceed != 0 ? 0 : 1; }

void drop_record_of_destroyed(Handle window) {
    clear_events(window);
    drop_window_record(window);
}

}  // namespace

ModalState& modal_state() {
    static ModalState state;
    return state;
}

intptr_t form_window_proc(Handle window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    // An observer that takes the message returns 0 before any shell handling or ZAL code.
    if (g_form_message_observer && g_form_message_observer(window, message, wparam, lparam)) return 0;
    if (WindowRecord* r = find_record(window)) {
        if (message == WM_ACTIVATE)
            shell::handle_activation(window, as_param(wparam), as_param(lparam), r->shell_state);
        else if (message == WM_SHOWWINDOW) shell::lower_input_panel(window);
        else if (message == WM_SETTINGCHANGE && !r->no_setting_change)
            shell::handle_setting_change(window, as_param(wparam), as_param(lparam), r->shell_state);
    }
    // Colour requests are answered before common_dispatch, so a form's procedure and events never
    // see them.
    if (is_color_request(message)) return answer_color_request(window, message, wparam, lparam);
    int proceed = common_dispatch(window, message, wparam, lparam);
    // On destroy the ZAL code has already run. The record and events are dropped before default
    // handling.
    if (message == WM_DESTROY) {
        drop_record_of_destroyed(window);
        return def_window_proc(window, message, wparam, lparam);
    }
    // Any proceed other than 1 ends handling here, so only 1 reaches the close and erase cases
    // below.
    if (proceed != 1) return flag_result(proceed);
    switch (message) {
        case WM_CLOSE: {
            WindowRecord* r = find_record(window);
            if (!r) return def_window_proc(window, message, wparam, lparam);
            // The record is looked up again after hiding, because hiding can send messages into
            // ZAL code that may destroy the window.
            show_menu_bar(r->menu_bar, false);
            show_window(window, SW_HIDE);
            r = find_record(window);
            if (!r) return 0;
            // A form closed during its modal loop ends that loop with result 2.
            if (r->in_modal_loop) modal_state().result = 2;
            // A form without keep-alive goes on to default handling. The main form is only hidden;
            // outside a modal loop it posts message 0x8001 carrying its program's address.
            if (!r->keep_alive) return def_window_proc(window, message, wparam, lparam);
            if (!r->in_modal_loop) post_message(0, 0x8001, 0, arena::address_of(r->app));
            return 0;
        }
        case WM_ERASEBKGND: return erase_background(window, wparam);
        default: return def_window_proc(window, message, wparam, lparam);
    }
}

intptr_t dialog_window_proc(Handle window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    // Unlike forms, dialogs run their ZAL code and events before shell handling and before the
    // colour check, so colour requests reach them too. The answer still comes from
    // answer_color_request.
    int proceed = common_dispatch(window, message, wparam, lparam);
    if (WindowRecord* r = find_record(window)) {
        if (message == WM_ACTIVATE) shell::handle_activation(window, as_param(wparam), as_param(lparam), r->shell_state);
        else if (message == WM_SETTINGCHANGE) shell::handle_setting_change(window, as_param(wparam), as_param(lparam), r->shell_state);
    }
    if (is_color_request(message)) return answer_color_request(window, message, wparam, lparam);
    if (message == WM_DESTROY) {
        drop_record_of_destroyed(window);
        return def_window_proc(window, message, wparam, lparam);
    }
    if (proceed != 1) return flag_result(proceed);
    ModalState& modal = modal_state();
    switch (message) {
        case WM_CLOSE:
            // A button that ends the loop has set its id already: the close
            // that follows keeps it.
            if (modal.dialog == window && modal.result == 0) modal.result = 2;
            return 0;
        case WM_ERASEBKGND: return erase_background(window, wparam);
        case WM_COMMAND: {
            uint32_t id = low_word(wparam);
            // Only a command with high word 0 and id 99 or less, sent to the dialog showmodal
            // runs, sets the result. For example, id 1 sets result 1 and then sends WM_CLOSE. If a
            // procedure returning 0 makes that close answer 1, the result goes back to 0.
            if (high_word(wparam) == 0 && modal.dialog == window && id <= 99) {
                modal.result = static_cast<int>(id);
                if (send_message(window, WM_CLOSE, 0, 0) != 0) modal_state().result = 0;
            }
            return 0;
        }
        default: return def_window_proc(window, message, wparam, lparam);
    }
}

intptr_t control_window_proc(Handle window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    int proceed = common_dispatch(window, message, wparam, lparam);
    WindowRecord* r = find_record(window);
    // The class procedure is read before the destroy step drops the record. A control's WM_DESTROY
    // returns 0 without calling the class procedure or default handling.
    WindowProc class_proc = r ? r->class_proc : nullptr;
    if (message == WM_DESTROY) {
        drop_record_of_destroyed(window);
        return 0;
    }
    if (is_color_request(message)) return answer_color_request(window, message, wparam, lparam);
    if (proceed != 1) return flag_result(proceed);
    return class_proc ? class_proc(window, message, wparam, lparam) : def_window_proc(window, message, wparam, lparam);
}

intptr_t registered_class_window_proc(Handle window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    int proceed = 1;
    if (WindowRecord* r = find_record(window)) {
        // The record's class name is hashed on each message, and the first entry with that hash
        // and a live procedure runs. Entries emptied by forget_program_classes are skipped.
        uint32_t hash = name_hash(r->class_name);
        for (const RegisteredClass& c : registered_classes())
            if (c.hash == hash && c.procedure) {
                ProcedureRef procedure = c.procedure;
                proceed = call_window_procedure(procedure, window, message, as_param(wparam), as_param(lparam));
                break;
            }
    }
    if (proceed != 0 && !event_list_empty()) proceed = dispatch_events(window, message, as_param(wparam), as_param(lparam));
    if (message == WM_DESTROY) drop_record_of_destroyed(window);
    // Here any proceed other than 1 answers 0. This differs from flag_result, where a proceed of 0
    // answers 1.
    return proceed == 1 ? def_window_proc(window, message, wparam, lparam) : 0;
}

void add_registered_class(const std::string& name, double procedure) {
    // An unresolvable reference is stored as an empty procedure, which dispatch skips. A duplicate
    // name adds a second entry, and the earlier entry is the one that runs.
    registered_classes().push_back(RegisteredClass{name, name_hash(name), procedure_ref(procedure)});
}

void forget_program_classes(App* app) {
    // Emptied entries stay in the list, so windows of those classes then get only events and
    // default handling.
    for (RegisteredClass& c : registered_classes())
        if (c.procedure.owner == app) c.procedure = ProcedureRef{};
}

bool remove_registered_class(const std::string& name) {
    auto& list = registered_classes();
    uint32_t hash = name_hash(name);
    // Removes only the first entry whose hash matches.
    auto it = std::find_if(list.begin(), list.end(), [&](const RegisteredClass& c) { return c.hash == hash; });
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

}  // namespace zal
