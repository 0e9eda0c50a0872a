// Services the machine needs from subsystems built on top of it (lists,
// structures, objects, matrices, windows, game display). Each subsystem
// installs its routine at start-up; until then the defaults below stand:
// they report "not available yet" or do the plain-value part only.
#pragma once
#include "vm/machine.h"

namespace zal {

struct VmHooks {
    // One FOREACH step (lists, arrays, structures, matrices).
    Handler foreach_step;
    // Drops the innermost saved iteration state of a FOREACH node.
    void (*foreach_drop_state)(Node* foreach_node);
    // Copies a STRUCTURE, array, MATRIX, LIST or OBJECT source into target
    // by the rules of its kind; by_reference makes target stand for
    // source's value instead of a copy. Returns false when it did nothing.
    bool (*copy_by_kind)(Var* target, Var* source, bool by_reference);
    // Adds one element at the front of a LIST variable: a value (number,
    // data copied, wide flag) or, with ref set, an element referring to ref.
    void (*list_add_front)(Var* list, double number, const void* data, bool wide, Var* ref);
    // Offers an operator to the matrix engine (operator code of the
    // language); true when it handled it and pushed the result.
    bool (*matrix_operator)(int op_code, Cell* left, Cell* right);
    // Deep copy of a matrix buffer (results and assignments).
    void* (*matrix_copy)(const void* matrix);
    // Processes pending window messages once (delay).
    void (*process_messages)();
    // Main window handle of an application (0 without forms).
    uint32_t (*main_window)(App* app);
    // Posts a message to a window.
    void (*post_message)(uint32_t window, uint32_t message, uint32_t wparam, uint32_t lparam);
    // Parks / restores the procedures of every loaded application's forms
    // while an error box is shown.
    void (*suspend_form_events)(bool suspend);
    // A program is being unloaded: its windows and event entries go.
    void (*release_windows)(App* app);
    // Shuts the game display down if it runs (HALT).
    void (*game_shutdown)();
    // Full shut-down after Cancel on an error box (shared list, reports,
    // debugger values, COM); the thread ends afterwards.
    void (*shut_down)();
    // Debugger attached: stop at a runtime error of this node.
    void (*debugger_stop)(Node* node);
    bool debugger_attached;
    // Builds the body of a STARTPROC whose deferred_body is set.
    void (*build_deferred_body)(Node* start);
    // Drops an application's bodies still to be built.
    void (*release_deferred_build)(App* app);
    // File name of a node's source file reference, or null.
    const char* (*source_file_name)(App* app, uint32_t source_file);
};

extern VmHooks g_vm_hooks;

// Routine of node kinds and built-ins whose subsystem has not installed
// its handler yet: reports "<name> is not available yet".
void node_not_available(Node* node);

}  // namespace zal
