/*
 * Keeps the item list that list boxes and combo boxes share, and answers the messages that change
 * or read it. items_of attaches an ItemList to a window's extra slot the first time it is asked
 * for. handle_item_message maps a list box or combo box message number onto one shared operation,
 * edits the vector and keeps the selection and top row in step with it. A control's window
 * procedure passes it messages it does not handle itself and falls back when it returns false.
 */
#include "ui/control_items.h"

#include "ui/control_common.h"

namespace zal::controls {

using namespace ws;

ItemList* items_of(Handle w) {
    Window* win = find_window(w);
    if (!win) return nullptr;
    // The slot is filled only when empty; if it already holds another WindowExtra type, the
    // dynamic_cast yields null instead of replacing it.
    if (!win->extra) win->extra = std::make_unique<ItemList>();
    return dynamic_cast<ItemList*>(win->extra.get());
}

bool handle_item_message(Handle, ItemList& list, uint32_t message, uintptr_t wparam, intptr_t lparam, bool combo,
                         intptr_t& result) {
    enum Op { Add, Insert, Delete, Reset, Count, Text, TextLength, None } op = None;
    static const uint32_t kListBox[] = {LB_ADDSTRING, LB_INSERTSTRING, LB_DELETESTRING, LB_RESETCONTENT, LB_GETCOUNT, LB_GETTEXT, LB_GETTEXTLEN};
    static const uint32_t kComboBox[] = {CB_ADDSTRING, CB_INSERTSTRING, CB_DELETESTRING, CB_RESETCONTENT, CB_GETCOUNT, CB_GETLBTEXT, CB_GETLBTEXTLEN};
    const uint32_t* numbers = combo ? kComboBox : kListBox;
    // Both tables list the same seven operations in Op order, so the position of the matching
    // number is the Op; a message found in neither stays None.
    for (int i = 0; i < 7; ++i)
        if (numbers[i] == message) op = static_cast<Op>(i);
    if (op == None) return false;
    auto index = static_cast<int32_t>(wparam);
    int count = static_cast<int>(list.items.size());
    // lparam carries a pointer to a u16string, not to raw characters; a null pointer adds or
    // inserts an empty item.
    const auto* text = reinterpret_cast<const std::u16string*>(lparam);
    switch (op) {
        case Add:
            list.items.push_back(text ? *text : std::u16string());
            // The new item's index is the count before the push.
            result = count;
            break;
        case Insert:
            if (index < -1 || index > count) {
                result = LB_ERR;
                break;
            }
            // -1 appends: with 3 items, -1 becomes 3 and the item goes at the end, while 4 or -2
            // fail with LB_ERR.
            if (index == -1) index = count;
            list.items.insert(list.items.begin() + index, text ? *text : std::u16string());
            // A selection at or after the insert point moves down one so it stays on the same
            // item; no selection (-1) never qualifies, since index is at least 0 here.
            if (list.selected >= index) ++list.selected;
            result = index;
            break;
        case Delete:
            if (index < 0 || index >= count) {
                result = LB_ERR;
                break;
            }
            list.items.erase(list.items.begin() + index);
            // Deleting the selected item clears the selection, and a later selection shifts up:
            // selected 4, delete 2, selected becomes 3.
            if (list.selected == index) list.selected = -1;
            else if (list.selected > index) --list.selected;
            // top is pulled back to the last remaining item, or to 0 when the list is now empty.
            if (list.top >= static_cast<int>(list.items.size())) list.top = std::max(0, static_cast<int>(list.items.size()) - 1);
            // Reports the number of items left.
            result = count - 1;
            break;
        case Reset:
            list.items.clear();
            list.selected = -1;
            list.top = 0;
            result = 0;
            break;
        case Count: result = count; break;
        case Text:
        case TextLength:
            if (index < 0 || index >= count) {
                result = LB_ERR;
                break;
            }
            if (op == Text)
                if (auto* out = reinterpret_cast<std::u16string*>(lparam)) *out = list.items[index];
            result = static_cast<intptr_t>(list.items[index].size());
            break;
        case None: break;
    }
    return true;
}

}  // namespace zal::controls
