// The four window procedures through which every message of a program's
// windows reaches ZAL code: forms, dialogs, controls (subclassed standard
// controls) and windows of classes a program registered.
#pragma once
#include "platform/window_system.h"
#include "vm/machine.h"

namespace zal {

intptr_t form_window_proc(ws::Handle window, uint32_t message, uintptr_t wparam, intptr_t lparam);
intptr_t dialog_window_proc(ws::Handle window, uint32_t message, uintptr_t wparam, intptr_t lparam);
intptr_t control_window_proc(ws::Handle window, uint32_t message, uintptr_t wparam, intptr_t lparam);
// Sees every message of a form before the form handles it (the game display
// watches its window); true when it took the message, which then goes no further.
inline bool (*g_form_message_observer)(ws::Handle window, uint32_t message, uintptr_t wparam, intptr_t lparam) = nullptr;
intptr_t registered_class_window_proc(ws::Handle window, uint32_t message, uintptr_t wparam, intptr_t lparam);

// The dialog showmodal runs (0 when none) and the result that ends it.
struct ModalState {
    ws::Handle dialog = 0;
    int result = 0;
};
ModalState& modal_state();

// Registered window classes of programs: name and procedure.
void add_registered_class(const std::string& name, double procedure);
bool remove_registered_class(const std::string& name);
// A released program's classes lose their procedure (its code is gone).
void forget_program_classes(App* app);

}  // namespace zal
