// The standard small images of menu-bar buttons (bitmap 0 of newbutton):
// cut, copy, paste, undo, redo, delete, new, open, save, print preview,
// properties, help, find, replace, print, at the indexes programs use.
#pragma once
#include "platform/gdi.h"

namespace zal {

constexpr int kStandardImageSize = 16;
constexpr int kStandardImageCount = 15;

// Draws image `index` with its top left corner at (x, y); false for an
// index outside the list.
bool draw_standard_image(gdi::Handle dc, int index, int x, int y);

}  // namespace zal
