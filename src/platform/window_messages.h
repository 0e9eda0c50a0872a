// Message, style and notification numbers of the window system. Programs
// embed them as plain numbers, so they are the handheld's own values.
#pragma once
#include <cstdint>

namespace zal::ws {

// Message numbers as they travel in Message and through send_message; WM_CONTEXTMENU sits out of
// numeric order at 0x007B.
constexpr uint32_t WM_NULL = 0x0000, WM_CREATE = 0x0001, WM_DESTROY = 0x0002, WM_MOVE = 0x0003,
                   WM_SIZE = 0x0005, WM_ACTIVATE = 0x0006, WM_SETFOCUS = 0x0007, WM_KILLFOCUS = 0x0008,
                   WM_ENABLE = 0x000A, WM_SETREDRAW = 0x000B, WM_SETTEXT = 0x000C, WM_GETTEXT = 0x000D,
                   WM_GETTEXTLENGTH = 0x000E, WM_PAINT = 0x000F, WM_CLOSE = 0x0010, WM_QUIT = 0x0012,
                   WM_ERASEBKGND = 0x0014, WM_SHOWWINDOW = 0x0018, WM_SETTINGCHANGE = 0x001A,
                   WM_SETFONT = 0x0030, WM_GETFONT = 0x0031, WM_WINDOWPOSCHANGED = 0x0047,
                   WM_NOTIFY = 0x004E, WM_KEYDOWN = 0x0100, WM_KEYUP = 0x0101, WM_CHAR = 0x0102,
                   WM_COMMAND = 0x0111, WM_TIMER = 0x0113, WM_HSCROLL = 0x0114, WM_VSCROLL = 0x0115,
                   WM_CTLCOLORMSGBOX = 0x0132, WM_CTLCOLOREDIT = 0x0133, WM_CTLCOLORLISTBOX = 0x0134,
                   WM_CTLCOLORBTN = 0x0135, WM_CTLCOLORDLG = 0x0136, WM_CTLCOLORSCROLLBAR = 0x0137,
                   WM_CTLCOLORSTATIC = 0x0138, WM_MOUSEMOVE = 0x0200, WM_LBUTTONDOWN = 0x0201,
                   WM_LBUTTONUP = 0x0202, WM_LBUTTONDBLCLK = 0x0203, WM_RBUTTONDOWN = 0x0204,
                   WM_RBUTTONUP = 0x0205, WM_CONTEXTMENU = 0x007B, WM_CAPTURECHANGED = 0x0215, WM_USER = 0x0400;

// Style bits, tested with &. WS_CAPTION is the sum of WS_BORDER and WS_DLGFRAME, so a test against
// it is true when either bit is set.
constexpr uint32_t WS_OVERLAPPED = 0x00000000, WS_POPUP = 0x80000000, WS_CHILD = 0x40000000,
                   WS_VISIBLE = 0x10000000, WS_DISABLED = 0x08000000, WS_CAPTION = 0x00C00000,
                   WS_BORDER = 0x00800000, WS_DLGFRAME = 0x00400000, WS_VSCROLL = 0x00200000,
                   WS_HSCROLL = 0x00100000, WS_SYSMENU = 0x00080000, WS_GROUP = 0x00020000,
                   WS_TABSTOP = 0x00010000;
// WS_EX_CAPTIONOKBTN gives a captioned window an OK button, which posts WM_COMMAND with wparam 1
// when tapped.
constexpr uint32_t WS_EX_CLIENTEDGE = 0x00000200, WS_EX_CAPTIONOKBTN = 0x80000000;

// show_window treats any value other than SW_HIDE as show; SW_SHOWNA shows a top-level window
// without activating it.
constexpr int SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOW = 5, SW_SHOWNA = 8;
// The cast yields the most negative int.
constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

// Virtual keys.
constexpr uint32_t VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11,
                   VK_MENU = 0x12, VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22,
                   VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27,
                   VK_DOWN = 0x28, VK_DELETE = 0x2E, VK_F1 = 0x70;

// Only the low half is masked; the high half is shifted within 32 bits. Example: make_long(5, 3)
// is 0x00030005.
inline uint32_t make_long(uint32_t low, uint32_t high) { return (low & 0xFFFF) | (high << 16); }
inline uint32_t low_word(uintptr_t v) { return static_cast<uint32_t>(v & 0xFFFF); }
inline uint32_t high_word(uintptr_t v) { return static_cast<uint32_t>((v >> 16) & 0xFFFF); }
// These reads sign-extend: a packed half of 0xFFFE reads as -2, which is how a pen above the
// client yields a negative y.
inline int16_t signed_low(intptr_t v) { return static_cast<int16_t>(v & 0xFFFF); }
inline int16_t signed_high(intptr_t v) { return static_cast<int16_t>((v >> 16) & 0xFFFF); }

}  // namespace zal::ws
