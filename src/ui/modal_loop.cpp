// showmodal: a dialog shown over its owner until a button id, a close or
// the release of the last program ends it.
#include <algorithm>

#include "core/builtin_args.h"
#include "platform/screen.h"
#include "ui/message_queue.h"
#include "ui/menus.h"
#include "ui/ui_args.h"
#include "ui/window_builtins.h"
#include "ui/window_procedures.h"
#include "ui/window_record.h"

namespace zal {

using namespace ws;

namespace {

void place_dialog(Handle dialog) {
    Window* w = find_window(dialog);
    if (!w) return;
    const Screen& s = device_screen();
    int x = (s.width - w->rect.width()) / 2;
    // Centred across the screen; vertically centred, but never higher than y 26.
    int y = std::max(26, s.height / 2 - w->rect.height() / 2);
    move_window(dialog, x, y, w->rect.width(), w->rect.height(), false);
}

}  // namespace

int run_modal_dialog(Handle dialog, Handle focus, bool keep_position) {
    if (!find_record(dialog)) return 0;
    ModalState& modal = modal_state();
    // The outer dialog is saved so that nested modal calls put it back on return.
    Handle previous_dialog = modal.dialog;
    modal.dialog = dialog;
    // Open popups and any capture are dropped so they cannot take input meant for the dialog.
    close_popup_menus();
    release_capture();
    Handle owner = get_active_window();
    if (!keep_position) place_dialog(dialog);
    if (owner && owner != dialog) {
        find_window(dialog)->owner = owner;
        enable_window(owner, false);
    }
    show_window(dialog, SW_SHOW);
    update_window(dialog);
    set_foreground_window(dialog);
    if (focus) set_focus(focus);
    if (WindowRecord* r = find_record(dialog)) r->in_modal_loop = true;
    modal.result = 0;
    for (;;) {
        QueuedMessage m;
        if (take_message(m, -1)) dispatch_message(m);
        // The last program released, or the dialog destroyed meanwhile.
        if (!vm.apps || !is_window(dialog) || input_has_ended()) {
            // Such an end returns -1.
            modal_state().result = -1;
            break;
        }
        // A nonzero result, set while a message was dispatched, ends the loop.
        if (modal_state().result != 0) break;
    }
    if (WindowRecord* r = find_record(dialog)) r->in_modal_loop = false;
    if (owner && owner != dialog && is_window(owner)) {
        enable_window(owner, true);
        set_active_window(owner);
    }
    // The dialog is hidden, not destroyed, so it can be shown again.
    show_window(dialog, SW_HIDE);
    if (owner && is_window(owner)) set_active_window(owner);
    ModalState& after = modal_state();
    int result = after.result;
    after.dialog = previous_dialog;
    // The result is cleared so the next dialog starts from 0.
    after.result = 0;
    return result;
}

void bi_showmodal(Node*) {
    ArgCells a(3);
    // Arguments are dialog, window to focus (0 for none) and whether to keep the dialog's
    // position.
    push_number(run_modal_dialog(arg_handle(a[0]), arg_handle(a[1]), cell_number(&a[2]) != 0));
}

}  // namespace zal
