// The status window of program loads: a small bordered window at the
// bottom right of the screen with the load's text and a progress bar in
// tenths, drawn while the showstatuswindow switch is on. With a display a
// load made before any form (the first program's own load too) opens the
// screen for it once it has lasted a quarter of a second; headless it is
// drawn only once a form or dialog has opened the screen.
#pragma once
#include <string>

namespace zal {

void open_status_window();
// Redraws with a new text (null keeps the shown one) and bar length.
void update_status_window(const char* text, int tenth);
void close_status_window();

}  // namespace zal
