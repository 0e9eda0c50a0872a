// The menu bar of a form: a bar along the bottom of the screen with text
// buttons (each may drop down a popup menu) and image buttons. A tapped
// button sends its command id to the form; a text button with a popup
// menu opens the menu above itself.
#pragma once
#include <cstdint>
#include <string>
#include "platform/window_system.h"

namespace zal {

constexpr int kMenuBarHeight = 26;

ws::Handle create_menu_bar(ws::Handle form);
void show_menu_bar(ws::Handle bar, bool show);
// Adds a button at the left of the bar (position 1, as the bar inserts).
void add_menu_bar_text_button(ws::Handle bar, const std::u16string& text, uint32_t id, uint32_t popup);
// Bitmap 0 takes the image from the standard small images; the GDI has no
// bitmaps of programs yet, so another bitmap shows a square.
void add_menu_bar_image_button(ws::Handle bar, int image, uint32_t id, bool separator, uint32_t bitmap = 0);
bool is_menu_bar(ws::Handle window);

}  // namespace zal
