// Menu bars, popup menus, fonts and accelerator tables of forms.
#include <cstring>

#include "core/builtin_args.h"
#include "core/list_element.h"
#include "platform/gdi.h"
#include "ui/accelerators.h"
#include "ui/menu_bar.h"
#include "ui/menus.h"
#include "ui/ui_args.h"
#include "ui/window_builtins.h"
#include "ui/window_record.h"

namespace zal {

using namespace ws;

// Pops a form handle and ignores windows that are not forms. The record is looked up again after
// create_menu_bar, so the new bar is stored through a fresh pointer; if that lookup fails, the bar
// is shown but not recorded.
void bi_newmainmenu(Node*) {
    WindowRecord* r = find_record(arg_handle(*pop_cell()));
    if (!r || r->kind != WindowKind::Form) return;
    Handle form = r->handle;
    Handle old_bar = r->menu_bar;
    Handle bar = create_menu_bar(form);
    if ((r = find_record(form))) r->menu_bar = bar;
    // The old bar goes only after the new one is recorded on the form.
    destroy_window(old_bar);
    show_menu_bar(bar, true);
}

void bi_mainmenu(Node*) {
    WindowRecord* r = find_record(arg_handle(*pop_cell()));
    // Pushes 0 for an unknown window, and also when the recorded bar is no longer a window.
    push_number(r && is_window(r->menu_bar) ? r->menu_bar : 0);
}

void bi_newmenu(Node*) {
    ArgCells a(3);
    WindowRecord* r = find_record(arg_handle(a[0]));
    // Needs a window whose menu bar exists; otherwise 0 is pushed and no popup menu is created.
    if (!r || !is_menu_bar(r->menu_bar)) {
        push_number(0);
        return;
    }
    // Arguments are form, button text and command id. The new popup is attached to a text button,
    // and its handle is pushed so items can be added to it.
    uint32_t menu = create_popup_menu();
    add_menu_bar_text_button(r->menu_bar, arg_wide(a[1]), arg_handle(a[2]), menu);
    push_number(menu);
}

void bi_newbutton(Node*) {
    ArgCells a(4);
    WindowRecord* r = find_record(arg_handle(a[0]));
    if (!r || !is_menu_bar(r->menu_bar)) return;
    // Arguments are form, bitmap, image index and command id; image -1 makes the button a
    // separator.
    int image = arg_int(a[2]);
    add_menu_bar_image_button(r->menu_bar, image, arg_handle(a[3]), image == -1, arg_handle(a[1]));
}

void bi_newsubmenu(Node*) {
    ArgCells a(4);
    uint32_t menu = arg_handle(a[0]);
    if (!is_menu(menu)) {
        push_number(0);
        return;
    }
    MenuItem item;
    item.text = arg_wide(a[2]);
    item.submenu = create_popup_menu();
    // The second argument is the id to insert before (-1 appends). The submenu item has no command
    // id, and the new submenu's handle is pushed.
    insert_menu_item(menu, static_cast<int64_t>(arg_int(a[1])), item);
    push_number(item.submenu);
}

void bi_newmenuitem(Node*) {
    ArgCells a(4);
    uint32_t menu = arg_handle(a[0]);
    if (!is_menu(menu)) {
        push_number(0);
        return;
    }
    MenuItem item;
    item.text = arg_wide(a[2]);
    item.id = arg_handle(a[3]);
    // A text of exactly "-" makes a separator. Separators are skipped both as insert positions and
    // by menucaption.
    item.separator = item.text == u"-";
    insert_menu_item(menu, static_cast<int64_t>(arg_int(a[1])), item);
    // Pushes the menu handle itself, not a handle for the new item.
    push_number(menu);
}

void bi_menucaption(Node*) {
    ArgCells a(2);
    std::u16string text;
    if (const auto* items = menu_items(arg_handle(a[0])))
        for (const MenuItem& item : *items)
            if (!item.separator && !item.submenu && item.id == arg_handle(a[1])) {
                text = item.text.substr(0, 1024);
                break;
            }
    push_new_text(wide_to_narrow(text));
}

void bi_newfont(Node*) {
    ArgCells a(6);
    gdi::LogicalFont font;
    font.face = arg_narrow(a[1]);
    font.height = -arg_int(a[2]);
    // Argument 1 selects bold (700); any other value gives normal weight (400).
    font.weight = arg_int(a[3]) == 1 ? 700 : 400;
    font.italic = cell_number(&a[4]) != 0;
    font.underline = cell_number(&a[5]) != 0;
    push_number(gdi::create_font(font));
}

void bi_setfont(Node*) {
    ArgCells a(2);
    Handle window = arg_handle(a[0]);
    uint32_t font = arg_handle(a[1]);
    // Font 0 is accepted; a nonzero handle must be a live font, or nothing happens.
    if (!is_window(window) || (font && !gdi::is_font(font))) return;
    if (WindowRecord* r = find_record(window)) {
        // The record owns its font: a different new font deletes the old one, while setting the
        // same font again keeps it.
        if (r->font && r->font != font) gdi::delete_object(r->font);
        r->font = font;
    }
    // Also sent to windows without a record, whose font is then not tracked or deleted here.
    send_message(window, WM_SETFONT, font, 1);
}

void bi_getfont(Node*) {
    WindowRecord* r = find_record(arg_handle(*pop_cell()));
    push_number(r ? r->font : 0);
}

// Pairs of (key text, command id): the key is the last character of the
// text as written; the text is then lower-cased in place and the words
// alt, ctrl and shift in it set the modifiers. At most 100 pairs are
// taken; further pairs are left out.
void bi_createacceltable(Node*) {
    ArgCells a(2);
    WindowRecord* r = find_record(arg_handle(a[0]));
    Var* list = arg_target(a[1]);
    if (!r || !list || !(list->flags & VF_LIST)) return;
    std::vector<Accelerator> table;
    // Walks the list two elements at a time (key, command); an odd last element without a command
    // is dropped.
    for (ListElement* e = list_head(list); e && e->next && table.size() < 100; e = e->next->next) {
        ListElement* command = e->next;
        Accelerator acc;
        // Narrow key text is lower-cased inside the list element itself, which changes the
        // caller's list. Example: "Ctrl+S" gives key 'S', taken before lowering, with the control
        // modifier.
        if (e->data && !(e->flags & VF_WIDE)) {
            auto* text = static_cast<char*>(e->data);
            size_t length = std::strlen(text);
            if (length > 0) acc.key = static_cast<unsigned char>(text[length - 1]);
            for (size_t i = 0; i < length; ++i)
                if (text[i] >= 'A' && text[i] <= 'Z') text[i] = static_cast<char>(text[i] - 'A' + 'a');
            std::string lower(text, length);
            if (lower.find("alt") != std::string::npos) acc.modifiers |= kAccelAlt;
            if (lower.find("ctrl") != std::string::npos) acc.modifiers |= kAccelControl;
            if (lower.find("shift") != std::string::npos) acc.modifiers |= kAccelShift;
        } else if (e->data) {
            // Wide text supplies only the key; its modifier words are not looked for.
            auto* text = static_cast<char16_t*>(e->data);
            size_t length = wide_length(text);
            if (length > 0) acc.key = text[length - 1];
        }
        // The command is narrow text parsed as a number, or the element's number, cut to 16 bits,
        // so 65537 becomes 1.
        double number = command->data && !(command->flags & VF_WIDE) ? text_to_number(static_cast<const char*>(command->data))
                                                                     : command->number;
        acc.command = static_cast<uint16_t>(to_uint32(number));
        table.push_back(acc);
    }
    // The new table replaces any earlier one, which is destroyed first.
    if (r->accelerators) destroy_accelerator_table(r->accelerators);
    r->accelerators = create_accelerator_table(table);
}

}  // namespace zal
