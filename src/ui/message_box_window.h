// Message boxes as modal windows drawn on the device screen, like the
// other dialogs: the caption holds the title, the text wraps, the buttons
// of the box type sit in a row at the bottom.
#pragma once
#include <string_view>

namespace zal {

// Shows the box over the active window and waits for a button, Enter (the
// focused button), Escape (Cancel, or OK when it is the only button) or the
// end of input (the default button). Title and text are UTF-8.
int show_message_box_window(std::string_view title, std::string_view text, unsigned type);
// Makes windowed runs show their message boxes this way.
void install_screen_message_box();

}  // namespace zal
