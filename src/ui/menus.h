// Popup menus: handles of item lists (text, command id, separator or a
// submenu), and a popup window that shows one and sends the chosen
// command to its owner form.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "platform/window_system.h"

namespace zal {

struct MenuItem {
    std::u16string text;
    uint32_t id = 0;
    uint32_t submenu = 0;
    bool separator = false;
};

uint32_t create_popup_menu();
bool is_menu(uint32_t menu);
// Appends (before_id -1) or inserts before the item with that command id
// (appends when no item has it). False for a bad menu handle.
bool insert_menu_item(uint32_t menu, int64_t before_id, const MenuItem& item);
const std::vector<MenuItem>* menu_items(uint32_t menu);
bool destroy_menu(uint32_t menu);

// Shows the menu with its bottom-left corner at a screen point (moved to
// stay on the screen); a chosen item posts WM_COMMAND with its id to
// owner. Tapping outside closes it.
void open_popup_menu(uint32_t menu, ws::Handle owner, int x, int bottom);
void close_popup_menus();

}  // namespace zal
