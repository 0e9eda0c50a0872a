// Forms, dialogs and registered classes: newform, newformex, newdlg,
// centerform, showwindow, destroywindow, colours, procedures, user data,
// registerclass, unregisterclass, inherited, ADDEVENT and CLEAREVENTS.
#include "core/builtin_args.h"
#include "platform/gdi.h"
#include "platform/screen.h"
#include "platform/screen_input.h"
#include "ui/event_list.h"
#include "ui/menu_bar.h"
#include "ui/ui_args.h"
#include "ui/window_builtins.h"
#include "ui/window_procedures.h"
#include "ui/window_record.h"

namespace zal {

using namespace ws;

namespace {

// White background. cursor is 1 only for dialog classes, which lets bi_newdlg spot a name already
// registered for a regular window. Re-registering an existing name leaves its procedure unchanged.
void register_window_class(const std::string& name, WindowProc proc, bool dialog) {
    WindowClass cls;
    cls.name = name;
    cls.proc = proc;
    cls.background = 0xFFFFFF;
    cls.cursor = dialog ? 1 : 0;
    register_class(cls);   // an existing class is used as it is
}

// Sends message 1 (create) straight to the window's ZAL procedure.
void send_create_to_procedure(Handle window) {
    if (WindowRecord* r = find_record(window); r && r->procedure) {
        // The call uses a copy of the reference rather than the record's field. The procedure may
        // replace it with setwndproc or drop the record altogether.
        ProcedureRef procedure = r->procedure;
        call_window_procedure(procedure, window, WM_CREATE, 0, 0);
    }
}

// A fresh font is set on the window with the redraw flag 1 and stored in the record. When no
// record can be added, the answer is null while the font stays set on the window.
WindowRecord* record_new_window(Handle window, WindowKind kind, const std::string& class_name, double procedure) {
    uint32_t font = default_window_font();
    send_message(window, WM_SETFONT, font, 1);
    WindowRecord* r = add_window_record(vm.app, window, kind);
    if (!r) return nullptr;
    r->class_name = class_name;
    r->class_registration = class_name;
    r->procedure = procedure_ref(procedure);
    r->font = font;
    return r;
}

// Order matters here. The window comes first, then its menu bar and record; then the ZAL procedure
// gets message 1. Only after that is the height cut by kMenuBarHeight to leave room for the bar,
// and WM_SETTINGCHANGE sent. For newformex the requested height was raised by the bar height
// beforehand, so 200 becomes 200 + kMenuBarHeight and is cut back to 200. An extended form's bar
// is not shown here.
Handle make_form(const std::u16string& title, const std::string& class_name, uint32_t exstyle, uint32_t style, int x,
                 int y, int width, int height, double procedure, bool extended) {
    start_screen_input();
    register_window_class(class_name, form_window_proc, false);
    Handle form = create_window(exstyle, class_name, title, style, x, y, width, height, 0, 0);
    if (!form) return 0;
    Handle bar = create_menu_bar(form);
    WindowRecord* r = record_new_window(form, WindowKind::Form, class_name, procedure);
    if (!r) return form;
    r->menu_bar = bar;
    r->no_setting_change = extended;
    if (!extended && is_visible(form)) show_menu_bar(bar, true);
    send_create_to_procedure(form);
    if (Window* w = find_window(form)) {
        move_window(form, w->rect.left, w->rect.top, w->rect.width(), std::max(0, w->rect.height() - kMenuBarHeight), true);
        send_message(form, WM_SETTINGCHANGE, 0, 0);
        if (!extended) update_window(form);
    }
    return form;
}

}  // namespace

// A new font on every call; the caller owns it.
uint32_t default_window_font() {
    gdi::LogicalFont font;
    font.face = "MS Sans Serif";
    font.height = -12;
    return gdi::create_font(font);
}

void bi_newform(Node*) {
    ArgCells a(3);
    const Screen& s = device_screen();
    push_number(make_form(arg_wide(a[0]), arg_narrow(a[1]), 0, WS_VISIBLE, 0, 0, s.width, s.height,
                          cell_number(&a[2]), false));
}

void bi_newformex(Node*) {
    ArgCells a(9);
    push_number(make_form(arg_wide(a[0]), arg_narrow(a[1]), arg_handle(a[2]), arg_handle(a[3]), arg_int(a[4]),
                          arg_int(a[5]), arg_int(a[6]), arg_int(a[7]) + kMenuBarHeight, cell_number(&a[8]), true));
}

// Arguments: title, class, procedure, width and height. The height is raised by kCaptionHeight so
// the client area gets the requested height. The dialog is owned by the active window.
void bi_newdlg(Node*) {
    ArgCells a(5);
    std::u16string title = arg_wide(a[0]);
    std::string class_name = arg_narrow(a[1]);
    start_screen_input();
    if (const WindowClass* existing = find_class(class_name); existing && existing->cursor != 1)
        report_runtime_error(true, "Class %s is already defined for a regular window, use another class name for dialogs",
                             class_name.c_str());
    register_window_class(class_name, dialog_window_proc, true);
    Handle owner = get_active_window();
    Handle dialog = create_window(WS_EX_CAPTIONOKBTN, class_name, title, 0x80C00244u, 0, 0, arg_int(a[3]),
                                  arg_int(a[4]) + kCaptionHeight, 0, 0, owner);
    if (dialog) {
        record_new_window(dialog, WindowKind::Dialog, class_name, cell_number(&a[2]));
        send_create_to_procedure(dialog);
    }
    push_number(dialog);
}

// Centres the window on the device screen at its current size; an odd difference rounds down.
void bi_centerform(Node*) {
    Handle window = arg_handle(*pop_cell());
    Window* w = find_window(window);
    if (!w) return;
    const Screen& s = device_screen();
    int x = (s.width - w->rect.width()) / 2, y = (s.height - w->rect.height()) / 2;
    move_window(window, x, y, w->rect.width(), w->rect.height(), true);
}

// Any nonzero command also shows the form's menu bar. Pushes 1 if the window was visible before,
// or 0 for a handle that is not a window.
void bi_showwindow(Node*) {
    ArgCells a(2);
    Handle window = arg_handle(a[0]);
    int command = arg_int(a[1]);
    if (!is_window(window)) {
        push_number(0);
        return;
    }
    if (command != 0)
        if (WindowRecord* r = find_record(window)) show_menu_bar(r->menu_bar, true);
    bool was_visible = show_window(window, command);
    update_window(window);
    push_number(was_visible ? 1 : 0);
}

// The menu bar goes first, then the window's events, then the window and its record. Pushes 1 only
// if the window itself was destroyed.
void bi_destroywindow(Node*) {
    Handle window = arg_handle(*pop_cell());
    if (!is_window(window)) {
        push_number(0);
        return;
    }
    if (WindowRecord* r = find_record(window)) destroy_window(r->menu_bar);
    clear_events(window);
    bool done = destroy_window(window);
    drop_window_record(window);
    push_number(done ? 1 : 0);
}

void bi_setbackcolor(Node*) {
    ArgCells a(2);
    if (WindowRecord* r = find_record(arg_handle(a[0]))) {
        // Only the low 24 bits are kept. The whole window is invalidated so the new colour is
        // painted.
        r->back_color = arg_handle(a[1]) & 0xFFFFFF;
        invalidate_rect(r->handle, nullptr, true);
    }
}

void bi_setfontcolor(Node*) {
    ArgCells a(2);
    if (WindowRecord* r = find_record(arg_handle(a[0]))) {
        r->text_color = arg_handle(a[1]) & 0xFFFFFF;
        invalidate_rect(r->handle, nullptr, true);
    }
}

void bi_setwndproc(Node*) {
    ArgCells a(2);
    if (WindowRecord* r = find_record(arg_handle(a[0]))) r->procedure = procedure_ref(cell_number(&a[1]));
}

// The class procedure is used only for windows that have a parent; any other window gets the
// default procedure. Always pushes 0, whatever the handler answered.
void bi_inherited(Node*) {
    ArgCells a(4);
    Handle window = arg_handle(a[0]);
    uint32_t message = arg_handle(a[1]);
    uintptr_t p1 = arg_handle(a[2]);
    intptr_t p2 = static_cast<intptr_t>(arg_handle(a[3]));
    WindowRecord* r = find_record(window);
    if (r && r->class_proc && get_parent(window)) r->class_proc(window, message, p1, p2);
    else if (is_window(window)) def_window_proc(window, message, p1, p2);
    push_number(0);
}

void bi_setuserdata(Node*) {
    ArgCells a(2);
    WindowRecord* r = find_record(arg_handle(a[0]));
    if (!r) return;
    const Cell& value = a[1];
    r->user.number = value.number;
    r->user.data = value.data;
    // Only the wide-text flag is kept. The variable pointer is kept only for a value passed by
    // reference.
    r->user.flags = value.flags & CF_WIDE;
    r->user.var = (value.flags & CF_BYREF) ? value.var : nullptr;
}

void bi_getuserdata(Node*) {
    WindowRecord* r = find_record(arg_handle(*pop_cell()));
    if (!r) {
        push_number(0);
        return;
    }
    // The variable itself is not handed back: it may be gone by now, and a
    // reference to a freed variable would be written through.
    push_cell(r->user.number, r->user.data, nullptr, nullptr, r->user.flags);
}

// Every registered class shares registered_class_window_proc. The name's ZAL procedure is kept
// separately by add_registered_class.
void bi_registerclass(Node*) {
    ArgCells a(2);
    std::string name = arg_narrow(a[0]);
    WindowClass cls;
    cls.name = name;
    cls.proc = registered_class_window_proc;
    register_class(cls);
    add_registered_class(name, cell_number(&a[1]));
}

void bi_unregisterclass(Node*) {
    std::string name = arg_narrow(*pop_cell());
    unregister_class(name);
    remove_registered_class(name);
}

void bi_addevent(Node*) {
    ArgCells a(4);
    // Arguments: window, message or notification code, control id, and procedure, in that order.
    add_event(vm.app, arg_handle(a[0]), arg_handle(a[1]), arg_handle(a[2]), cell_number(&a[3]));
}

void bi_clearevents(Node*) { clear_events(arg_handle(*pop_cell())); }

}  // namespace zal
