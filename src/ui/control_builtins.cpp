// newcontrol and the text, selection and item built-ins of controls.
#include "core/builtin_args.h"
#include "platform/gdi.h"
#include "ui/control_common.h"
#include "ui/event_list.h"
#include "ui/ui_args.h"
#include "ui/window_builtins.h"
#include "ui/window_procedures.h"
#include "ui/window_record.h"

namespace zal {

using namespace ws;
using namespace controls;

namespace {

// Passes the address of a std::u16string as lparam for the window's procedure to fill, the same
// way EM_GETLINE passes its line in edit_proc; if nothing fills it, the result is an empty string.
std::u16string text_of(Handle window) {
    std::u16string text;
    send_message(window, WM_GETTEXT, 0, reinterpret_cast<intptr_t>(&text));
    return text;
}

// Wide results are pushed as UTF-16 text; narrow ones are converted with wide_to_narrow first.
void push_text(const std::u16string& text, bool wide) {
    if (wide) push_new_wide(text);
    else push_new_text(wide_to_narrow(text));
}

enum class ItemKind { None, List, Combo };

// Decides by the class name stored in the window record, compared in upper case, so "ListBox"
// counts as a list; a window without a record is ItemKind::None.
ItemKind item_kind(Handle window) {
    WindowRecord* r = find_record(window);
    std::string name = upper_ascii(r ? r->class_name : std::string());
    if (name == "COMBOBOX") return ItemKind::Combo;
    if (name == "LISTBOX") return ItemKind::List;
    return ItemKind::None;
}

// The answer packs the smaller selection end in the low word and the larger in the high word, as
// edit_proc's EM_GETSEL builds it.
uint32_t get_selection(Handle window) { return static_cast<uint32_t>(send_message(window, EM_GETSEL, 0, 0)); }

}  // namespace

// Takes ten arguments: id, class name, procedure, text, style, parent, x, y, width and height. It
// pushes 0 when the parent has no record or creation fails; otherwise it pushes the new control's
// handle.
void bi_newcontrol(Node*) {
    ArgCells a(10);
    uint32_t id = arg_handle(a[0]);
    std::string class_name = arg_narrow(a[1]);
    double procedure = cell_number(&a[2]);
    std::u16string text = arg_wide(a[3]);
    uint32_t style = arg_handle(a[4]);
    Handle parent = arg_handle(a[5]);
    WindowRecord* parent_record = find_record(parent);
    if (!parent_record) {
        push_number(0);
        return;
    }
    // Must come before create_window so that the standard class names resolve.
    register_control_classes();
    // WS_VISIBLE is stripped so the control stays hidden until its record, procedure and WM_CREATE
    // are in place; it is shown further down if the style asked for it.
    Handle control = create_window(0, class_name, text, (style | WS_CHILD) & ~WS_VISIBLE, arg_int(a[6]), arg_int(a[7]),
                                   arg_int(a[8]), arg_int(a[9]), parent, id);
    if (!control) {
        push_number(0);
        return;
    }
    uint32_t font = default_window_font();
    send_message(control, WM_SETFONT, font, 1);
    // The parent record is fetched again rather than reusing the earlier pointer; if the parent no
    // longer has one, the control is filed under vm.app.
    parent_record = find_record(parent);
    WindowRecord* r = add_window_record(parent_record ? parent_record->app : vm.app, control, WindowKind::Control);
    if (r) {
        r->procedure = procedure_ref(procedure);
        r->font = font;
        r->class_name = class_name;
        // Subclassed: the class's own procedure does the default processing.
        Window* w = find_window(control);
        const WindowClass* cls = find_class(class_name);
        // The class's own procedure is kept in class_proc. Unless the class uses
        // registered_class_window_proc, the window's procedure becomes control_window_proc.
        r->class_proc = w->proc;
        if (!cls || cls->proc != registered_class_window_proc) w->proc = control_window_proc;
        // The window already exists by now, so the program's procedure gets its WM_CREATE here,
        // after the record is complete.
        if (r->procedure) call_window_procedure(r->procedure, control, WM_CREATE, 0, 0);
    }
    if (style & WS_VISIBLE) {
        show_window(control, SW_SHOW);
        update_window(control);
    }
    push_number(control);
}

void bi_gettext(Node*) { push_text(text_of(arg_handle(*pop_cell())), false); }
void bi_wgettext(Node*) { push_text(text_of(arg_handle(*pop_cell())), true); }

static void set_text(bool) {
    ArgCells a(2);
    std::u16string text = arg_wide(a[1]);
    // For edit controls this message also resets the selection and scrolling and sends EN_CHANGE.
    send_message(arg_handle(a[0]), WM_SETTEXT, 0, reinterpret_cast<intptr_t>(&text));
}
void bi_settext(Node*) { set_text(false); }
void bi_wsettext(Node*) { set_text(true); }

static void get_text_line(bool wide) {
    ArgCells a(2);
    Handle window = arg_handle(a[0]);
    int32_t line = arg_int(a[1]);
    std::u16string text;
    // A negative line or a dead window pushes an empty string. For a wrapping edit control, the
    // line number counts wrapped rows.
    if (line >= 0 && is_window(window)) send_message(window, EM_GETLINE, static_cast<uintptr_t>(line), reinterpret_cast<intptr_t>(&text));
    push_text(text, wide);
}
void bi_gettextline(Node*) { get_text_line(false); }
void bi_wgettextline(Node*) { get_text_line(true); }

void bi_getselstart(Node*) { push_number(low_word(get_selection(arg_handle(*pop_cell())))); }

void bi_getsellength(Node*) {
    uint32_t sel = get_selection(arg_handle(*pop_cell()));
    // End minus start of the ordered selection; for example, a selection from 3 to 7 gives 4.
    push_number(static_cast<double>(high_word(sel)) - low_word(sel));
}

void bi_setselstart(Node*) {
    ArgCells a(2);
    int32_t at = arg_int(a[1]);
    // Both ends at the same place collapse the selection to a caret at that place; a negative
    // value makes edit_proc collapse it at the current caret instead.
    send_message(arg_handle(a[0]), EM_SETSEL, static_cast<uintptr_t>(at), at);
}

void bi_setsellength(Node*) {
    ArgCells a(2);
    Handle window = arg_handle(a[0]);
    uint32_t start = low_word(get_selection(window));
    // The start is kept and the end is moved. For example, start 5 with length -2 sends (5, 3), so
    // the anchor is at 5 and the caret at 3; an end below zero selects to the end of the text.
    send_message(window, EM_SETSEL, start, static_cast<intptr_t>(start) + arg_int(a[1]));
}

static void get_sel_text(bool wide) {
    Handle window = arg_handle(*pop_cell());
    uint32_t sel = get_selection(window);
    std::u16string text = text_of(window);
    // Both ends are clamped to the text length, so an out-of-range selection yields only the part
    // inside the text, or an empty string.
    size_t from = std::min<size_t>(low_word(sel), text.size()), to = std::min<size_t>(high_word(sel), text.size());
    push_text(to > from ? text.substr(from, to - from) : std::u16string(), wide);
}
void bi_getseltext(Node*) { get_sel_text(false); }
void bi_wgetseltext(Node*) { get_sel_text(true); }

static void set_sel_text() {
    ArgCells a(2);
    std::u16string text = arg_wide(a[1]);
    // For edit controls, EM_REPLACESEL does not send EN_CHANGE, unlike typing.
    send_message(arg_handle(a[0]), EM_REPLACESEL, 1, reinterpret_cast<intptr_t>(&text));
}
void bi_setseltext(Node*) { set_sel_text(); }
void bi_wsetseltext(Node*) { set_sel_text(); }

void bi_getitemindex(Node*) {
    Handle window = arg_handle(*pop_cell());
    // A window that is not a list or combo box pushes 0. A combo box with nothing chosen answers
    // -1.
    switch (item_kind(window)) {
        case ItemKind::Combo: push_number(static_cast<double>(send_message(window, CB_GETCURSEL, 0, 0))); break;
        case ItemKind::List: push_number(static_cast<double>(send_message(window, LB_GETCURSEL, 0, 0))); break;
        case ItemKind::None: push_number(0); break;
    }
}

void bi_setitemindex(Node*) {
    ArgCells a(2);
    Handle window = arg_handle(a[0]);
    // The index is sign-extended, so -1 travels as all ones; combobox_proc casts it back to int32
    // and choose turns it into "no selection".
    auto index = static_cast<uintptr_t>(static_cast<intptr_t>(arg_int(a[1])));
    ItemKind kind = item_kind(window);
    if (kind != ItemKind::None) send_message(window, kind == ItemKind::Combo ? CB_SETCURSEL : LB_SETCURSEL, index, 0);
}

static void get_item(bool wide) {
    ArgCells a(2);
    Handle window = arg_handle(a[0]);
    ItemKind kind = item_kind(window);
    std::u16string text;
    if (kind != ItemKind::None)
        send_message(window, kind == ItemKind::Combo ? CB_GETLBTEXT : LB_GETTEXT,
                     static_cast<uintptr_t>(static_cast<intptr_t>(arg_int(a[1]))), reinterpret_cast<intptr_t>(&text));
    push_text(text, wide);
}
void bi_getitem(Node*) { get_item(false); }
void bi_wgetitem(Node*) { get_item(true); }

static void set_item() {
    ArgCells a(3);
    Handle window = arg_handle(a[0]);
    ItemKind kind = item_kind(window);
    if (kind == ItemKind::None) return;
    auto index = static_cast<uintptr_t>(static_cast<intptr_t>(arg_int(a[1])));
    std::u16string text = arg_wide(a[2]);
    bool combo = kind == ItemKind::Combo;
    // An item is replaced by deleting it and inserting the new text at the same index. For a combo
    // box, both messages go through handle_item_message, and its shown text is then refreshed from
    // the selection.
    send_message(window, combo ? CB_DELETESTRING : LB_DELETESTRING, index, 0);
    send_message(window, combo ? CB_INSERTSTRING : LB_INSERTSTRING, index, reinterpret_cast<intptr_t>(&text));
}
void bi_setitem(Node*) { set_item(); }
void bi_wsetitem(Node*) { set_item(); }

}  // namespace zal
