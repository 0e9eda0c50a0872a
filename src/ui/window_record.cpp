/*
 * Keeps each loaded program's window records in a FormList created with its first window, and
 * finds or drops records by scanning every loaded program in load order. The first record a
 * program adds is marked keep-alive: main_form_of returns it, and form_window_proc hides that form
 * on close instead of destroying it. Releasing a program removes its events and class procedures,
 * destroys its windows, deletes the remaining fonts and frees the list. Parking moves every
 * record's procedure aside while an error box is shown, and unparking puts it back.
 */
#include "ui/window_record.h"

#include <algorithm>

#include "platform/gdi.h"
#include "ui/event_list.h"
#include "ui/window_procedures.h"
#include "vm/app_record.h"
#include "vm/call_support.h"

namespace zal {

ProcedureRef procedure_ref(double reference) {
    ProcedureRef ref;
    ref.reference = reference;
    // checked_procedure gives the start node and fills in the owner. When it gives no node, the
    // number is zeroed too, so an empty ref carries no reference.
    ref.start = checked_procedure(reference, &ref.owner);
    if (!ref.start) ref.reference = 0;
    return ref;
}

WindowRecord* add_window_record(App* app, ws::Handle handle, WindowKind kind) {
    if (!app) return nullptr;
    if (!app->forms) app->forms = new FormList;
    auto record = std::make_unique<WindowRecord>();
    record->handle = handle;
    record->kind = kind;
    record->app = app;
    // Only a program's first record gets keep-alive, whatever its kind. Every later record gets
    // false.
    record->keep_alive = app->forms->records.empty();
    app->forms->records.push_back(std::move(record));
    return app->forms->records.back().get();
}

WindowRecord* find_record(ws::Handle handle) {
    // Handle 0 never matches a record.
    if (!handle) return nullptr;
    for (App* a = vm.apps; a; a = a->next) {
        if (!a->forms) continue;
        for (auto& r : a->forms->records)
            if (r->handle == handle) return r.get();
    }
    return nullptr;
}

void drop_window_record(ws::Handle handle) {
    for (App* a = vm.apps; a; a = a->next) {
        if (!a->forms) continue;
        auto& list = a->forms->records;
        auto it = std::find_if(list.begin(), list.end(), [&](const auto& r) { return r->handle == handle; });
        if (it == list.end()) continue;
        // The record's font is deleted with it. The search stops at the first program that holds
        // the handle.
        if ((*it)->font) gdi::delete_object((*it)->font);
        list.erase(it);
        return;
    }
}

std::vector<ws::Handle> program_windows(App* app) {
    std::vector<ws::Handle> out;
    if (app && app->forms)
        for (auto& r : app->forms->records) out.push_back(r->handle);
    return out;
}

uint32_t main_form_of(App* app) {
    if (!app || !app->forms) return 0;
    for (auto& r : app->forms->records)
        if (r->keep_alive) return r->handle;
    return 0;
}

void release_program_windows(App* app) {
    if (!app) return;
    remove_program_events(app);
    forget_program_classes(app);
    FormList* list = app->forms;
    if (!list) return;
    // The program is no longer loaded: its windows get their destroy
    // messages without any ZAL code running.
    std::vector<ws::Handle> handles;
    for (auto& r : list->records) handles.push_back(r->handle);
    // Handles are copied first because a destroy message can drop its record from the list. They
    // are destroyed newest first.
    for (auto it = handles.rbegin(); it != handles.rend(); ++it) ws::destroy_window(*it);
    // Records still in the list after the destroys have their fonts deleted here.
    for (auto& r : list->records)
        if (r->font) gdi::delete_object(r->font);
    app->forms = nullptr;
    delete list;
}

void park_window_procedures(bool park) {
    for (App* a = vm.apps; a; a = a->next) {
        if (!a->forms) continue;
        for (auto& r : a->forms->records) {
            // Parking empties procedure so dispatch skips it. Unparking restores only records with
            // a parked procedure, which replaces any procedure set in between.
            if (park && r->procedure) r->parked = r->procedure, r->procedure = ProcedureRef{};
            else if (!park && r->parked) r->procedure = r->parked, r->parked = ProcedureRef{};
        }
    }
}

}  // namespace zal
