// The status window of program loads: a small bordered window at the
// bottom right of the screen with the load's text and a progress bar in
// tenths. It is drawn only while the screen is open and the
// showstatuswindow switch is on.
#pragma once
#include <string>

namespace zal {

void open_status_window();
// Redraws with a new text (null keeps the shown one) and bar length.
void update_status_window(const char* text, int tenth);
void close_status_window();

}  // namespace zal
