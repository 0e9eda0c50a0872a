// Messages that a program sends or posts with its own words. Inside the
// runtime the messages that carry text pass a std::u16string; a program
// passes the address of UTF-16 text or of a buffer in its memory instead.
// These calls translate one into the other and never read or write
// outside the live memory block the address lies in.
#pragma once
#include <cstdint>
#include "platform/window_system.h"

namespace zal::ws {

// True for the messages whose parameter is text or a text buffer.
bool message_carries_text(uint32_t message);

// Sends with the text of a program's address turned into the runtime's
// text and the runtime's answer copied into the program's buffer:
// WM_SETTEXT, EM_REPLACESEL, LB_/CB_ADDSTRING and INSERTSTRING read
// zero-terminated UTF-16 text at lparam; WM_GETTEXT writes at most wparam
// units with the terminating zero; EM_GETLINE writes at most the count in
// the buffer's first unit, without a zero; LB_GETTEXT and CB_GETLBTEXT
// write the item with its zero when the block has room for it. An address
// outside the program's memory (or a buffer too small for an item) gives
// the message's failure result (LB_ERR for list and combo boxes, else 0)
// and reaches no window.
intptr_t send_program_message(Handle window, uint32_t message, uintptr_t wparam, intptr_t lparam);
// Posts; messages that carry text cannot be posted (the text would be
// read after the caller may have freed it) and give false.
bool post_program_message(Handle window, uint32_t message, uintptr_t wparam, intptr_t lparam);

}  // namespace zal::ws
