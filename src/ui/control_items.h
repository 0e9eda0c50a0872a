// The item list that list boxes and combo boxes share, and the messages
// that add, insert, delete, count and read items.
#pragma once
#include <string>
#include <vector>
#include "platform/window_system.h"

namespace zal::controls {

constexpr intptr_t LB_ERR = -1;

struct ItemList : ws::WindowExtra {
    std::vector<std::u16string> items;
    int selected = -1;
    int top = 0;
    bool dropped = false;     // combo boxes: the list is open
    ws::Handle drop_window = 0;
};

// The control's item list, made on first use; null for a bad handle.
ItemList* items_of(ws::Handle w);
// Add, insert, delete, reset, count, text and text length, in the list
// box numbering or (combo) the combo box numbering. Item texts travel
// inside the runtime as std::u16string. False for other messages.
bool handle_item_message(ws::Handle w, ItemList& list, uint32_t message, uintptr_t wparam, intptr_t lparam, bool combo,
                         intptr_t& result);

}  // namespace zal::controls
