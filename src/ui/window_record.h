// The runtime's record of every form, dialog and control a program makes,
// kept per program in creation order, and the lookups by handle.
//
// Records are found again by handle after every call into ZAL code: a
// procedure may destroy its own window, and the record goes with it.
#pragma once
#include <memory>
#include <string>
#include <vector>
#include "platform/window_system.h"
#include "vm/machine.h"

namespace zal {

// A ZAL procedure to call: the STARTPROC node and the program it lives in.
struct ProcedureRef {
    double reference = 0;      // as the program gave it
    Node* start = nullptr;
    App* owner = nullptr;
    explicit operator bool() const { return start != nullptr; }
};
// Resolves a procedure reference among the loaded programs (none for 0 or
// anything that is not a procedure).
ProcedureRef procedure_ref(double reference);

enum class WindowKind { Form, Dialog, Control, Registered };

struct UserData {
    double number = 0;
    void* data = nullptr;
    Var* var = nullptr;
    uint32_t flags = 0;
};

struct WindowRecord {
    ws::Handle handle = 0;
    WindowKind kind = WindowKind::Form;
    std::string class_registration;   // the class this record registered (forms, dialogs)
    ws::Handle menu_bar = 0;
    uint32_t shell_state[3] = {12, 0, 0};
    uint32_t font = 0;
    uint32_t accelerators = 0;
    ProcedureRef procedure;
    ProcedureRef parked;
    ws::WindowProc class_proc = nullptr;
    std::string class_name;
    UserData user;
    bool keep_alive = false;
    bool no_setting_change = false;
    bool in_modal_loop = false;
    uint32_t text_color = 0;
    uint32_t back_color = 0;
    App* app = nullptr;
};

}  // namespace zal

// The window records of one program, in creation order.
struct zal::FormList {
    std::vector<std::unique_ptr<zal::WindowRecord>> records;
};

namespace zal {

// Adds a record for the program; the first one of a program keeps it alive.
WindowRecord* add_window_record(App* app, ws::Handle handle, WindowKind kind);
// Searches the records of all loaded programs, in load order.
WindowRecord* find_record(ws::Handle handle);
// Drops the record of a window (its font is deleted).
void drop_window_record(ws::Handle handle);
// The handles of a program's records in creation order.
std::vector<ws::Handle> program_windows(App* app);
// The main form (the record with the keep-alive flag), or 0.
uint32_t main_form_of(App* app);
// A program is being released: its windows are destroyed, its records
// and event entries dropped.
void release_program_windows(App* app);
// While an error box is shown no ZAL code runs for any window.
void park_window_procedures(bool park);

}  // namespace zal
