/*
 * Builtins for hosted ActiveX controls: create one, free several, move one, draw one, and return a
 * control's object, events object or window. Each builtin clears the COM status first and takes
 * its arguments from ArgCells. An existing control is reached through control_arg, which turns a
 * handle number into its ControlSite. A handle of 0 quietly names no control, while any other
 * unknown handle sets the bad-handle status, and the getters then push 0.
 */
#include "com/activex_builtins.h"

#include <algorithm>
#include <cmath>

#include "com/com_status.h"
#include "com/hosted_control.h"
#include "core/builtin_args.h"
#include "lib/cell_text.h"
#include "lib/handle_table.h"

namespace zal::com {

namespace {

int int_arg(const Cell& c) {
    double n = cell_number(&c);
    if (!std::isfinite(n)) return 0;
    // Non-finite numbers give 0; others are truncated toward zero and clamped to -2^30..2^30-1, so
    // 3.9 gives 3 and -1e12 gives -1073741824.
    return static_cast<int>(std::clamp(std::trunc(n), -1073741824.0, 1073741823.0));
}

// The control a handle names. 0 names none without an error; any other
// number that names no control sets COMERROR% to the bad-handle error.
ControlSite* control_arg(const Cell& c) {
    double handle = cell_number(&c);
    ControlSite* site = control_find(handle);
    if (!site && handle != 0) set_status(E_HANDLE);
    return site;
}

}  // namespace

void bi_activex(Node*) {
    ArgCells args(7);
    clear_status();
    double parent = cell_number(&args[0]);
    uint32_t parent_window = 0;
    // Parent 0 means no parent window; otherwise the handle must map to a key that is a live
    // window, or the status is set and 0 is pushed.
    if (parent != 0 && (!handle_key(parent, parent_window) || !ws::is_window(parent_window))) {
        set_status(E_HANDLE);
        return (void)push_number(0);
    }
    CellText progid(args[1]);
    uint32_t handle = control_create(parent_window, progid.units(), int_arg(args[2]), int_arg(args[3]),
                                     int_arg(args[4]), int_arg(args[5]), procedure_ref(cell_number(&args[6])));
    push_number(handle);
}

void bi_freeactivex(Node*) {
    // Takes every marked argument, so one call frees any number of handles; entries of 0 are
    // skipped without an error.
    ArgCells args(release_marked_count());
    clear_status();
    for (const Cell& c : args)
        if (ControlSite* site = control_arg(c)) control_free(site->handle);
    push_number(0);
}

void bi_setactivexpos(Node*) {
    ArgCells args(5);
    clear_status();
    if (ControlSite* site = control_arg(args[0]))
        control_position(*site, int_arg(args[1]), int_arg(args[2]), int_arg(args[3]), int_arg(args[4]));
}

void bi_activexobject(Node*) {
    ArgCells args(1);
    clear_status();
    ControlSite* site = control_arg(args[0]);
    // Pushes 0 when the handle names no control.
    push_number(site ? site->object : 0);
}

void bi_activexevents(Node*) {
    ArgCells args(1);
    clear_status();
    ControlSite* site = control_arg(args[0]);
    push_number(site ? site->events_object : 0);
}

void bi_activexwnd(Node*) {
    ArgCells args(1);
    clear_status();
    ControlSite* site = control_arg(args[0]);
    push_number(site ? site->control_window : 0);
}

void bi_activexdraw(Node*) {
    ArgCells args(1);
    clear_status();
    if (ControlSite* site = control_arg(args[0])) control_draw(*site);
}

}  // namespace zal::com
