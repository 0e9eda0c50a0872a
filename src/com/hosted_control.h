// Controls hosted in forms: each one a control site in a table of control
// handles (small numbers, never given out twice, so a made-up or freed
// handle finds nothing).
#pragma once
#include <string_view>

#include "com/control_site.h"

namespace zal::com {

// Creates the control of the class named (a ProgID or a class id in
// braces) inside parent and activates it in place at (x, y, width,
// height). The control handle, or 0 when the class is unknown or cannot be
// created both as IUnknown and as IDispatch.
uint32_t control_create(WindowHandle parent, std::u16string_view progid, int x, int y, int width, int height,
                        ProcedureRef procedure);
ControlSite* control_find(double handle);
// Gives the control its size (in HIMETRIC) and, with place, its rectangle
// in the parent (left, top, left + width, top + height).
void control_position(ControlSite& site, int x, int y, int width, int height, bool place = true);
// Deactivates, closes and releases the control, frees its two automation
// objects and the site. False when the handle names no control.
bool control_free(uint32_t handle);
// Focus frame over the control window's client area, then the control's
// own drawing of its content into it.
void control_draw(ControlSite& site);
// Frees every control still hosted (shut-down); answers how many there were.
size_t free_all_controls();
size_t live_control_count();

// Pixels per logical inch of the device screen, horizontally and vertically.
constexpr int kPixelsPerInch = 96;

}  // namespace zal::com
