// What the standard controls share: their message and style numbers, the
// class registration, colours asked from the parent, and the notification
// a control sends its parent.
#pragma once
#include <cstdint>
#include <string>
#include "platform/gdi.h"
#include "platform/window_system.h"

namespace zal::controls {

using ws::Handle;

// Buttons.
constexpr uint32_t BM_GETCHECK = 0xF0, BM_SETCHECK = 0xF1, BM_GETSTATE = 0xF2, BM_CLICK = 0xF5;
constexpr uint32_t BS_PUSHBUTTON = 0, BS_DEFPUSHBUTTON = 1, BS_CHECKBOX = 2, BS_AUTOCHECKBOX = 3, BS_RADIOBUTTON = 4,
                   BS_3STATE = 5, BS_AUTO3STATE = 6, BS_GROUPBOX = 7, BS_AUTORADIOBUTTON = 9, BS_TYPEMASK = 0xF;
constexpr uint32_t BN_CLICKED = 0;
// Edit controls.
constexpr uint32_t EM_GETSEL = 0xB0, EM_SETSEL = 0xB1, EM_GETLINECOUNT = 0xBA, EM_LINEINDEX = 0xBB,
                   EM_LINELENGTH = 0xC1, EM_REPLACESEL = 0xC2, EM_GETLINE = 0xC4, EM_LIMITTEXT = 0xC5,
                   EM_SETREADONLY = 0xCF;
constexpr uint32_t ES_CENTER = 0x1, ES_RIGHT = 0x2, ES_MULTILINE = 0x4, ES_PASSWORD = 0x20, ES_AUTOHSCROLL = 0x80,
                   ES_READONLY = 0x800, ES_NUMBER = 0x2000;
constexpr uint32_t EN_SETFOCUS = 0x100, EN_KILLFOCUS = 0x200, EN_CHANGE = 0x300;
// Statics.
constexpr uint32_t SS_LEFT = 0, SS_CENTER = 1, SS_RIGHT = 2;
// List boxes.
constexpr uint32_t LB_ADDSTRING = 0x180, LB_INSERTSTRING = 0x181, LB_DELETESTRING = 0x182, LB_RESETCONTENT = 0x184,
                   LB_SETCURSEL = 0x186, LB_GETCURSEL = 0x188, LB_GETTEXT = 0x189, LB_GETTEXTLEN = 0x18A,
                   LB_GETCOUNT = 0x18B, LB_GETTOPINDEX = 0x18E, LB_SETTOPINDEX = 0x197;
constexpr uint32_t LBS_NOTIFY = 0x1, LBN_SELCHANGE = 1, LBN_DBLCLK = 2;
// Combo boxes.
constexpr uint32_t CB_ADDSTRING = 0x143, CB_DELETESTRING = 0x144, CB_GETCOUNT = 0x146, CB_GETCURSEL = 0x147,
                   CB_GETLBTEXT = 0x148, CB_GETLBTEXTLEN = 0x149, CB_INSERTSTRING = 0x14A, CB_RESETCONTENT = 0x14B,
                   CB_SETCURSEL = 0x14E, CB_SHOWDROPDOWN = 0x14F;
constexpr uint32_t CBN_SELCHANGE = 1, CBN_DROPDOWN = 7, CBN_CLOSEUP = 8;
// Scroll bars.
constexpr uint32_t SBM_SETPOS = 0xE0, SBM_GETPOS = 0xE1, SBM_SETRANGE = 0xE2, SBM_GETRANGE = 0xE3;
constexpr uint32_t SBS_VERT = 0x1;
constexpr uint32_t SB_LINEUP = 0, SB_LINEDOWN = 1, SB_PAGEUP = 2, SB_PAGEDOWN = 3, SB_THUMBPOSITION = 4,
                   SB_ENDSCROLL = 8;

// Registers the standard control classes once.
void register_control_classes();

// Sends WM_COMMAND (id, code) from a control to its parent.
void notify_parent(Handle control, uint32_t code);
// A paint context with the control's font and the colours its parent
// answers for the colour request; the background brush is filled.
struct ControlPaint {
    gdi::Handle dc = 0;
    gdi::PaintInfo info;
    ws::Rect rect;
    uint32_t background = gdi::kColorWindow;
};
ControlPaint begin_control_paint(Handle control, uint32_t color_message, uint32_t default_background);
void end_control_paint(Handle control, ControlPaint& p);
// Dotted focus rectangle.
void draw_focus_rect(gdi::Handle dc, const ws::Rect& r);

// The class procedures.
intptr_t button_proc(Handle w, uint32_t message, uintptr_t wparam, intptr_t lparam);
intptr_t static_proc(Handle w, uint32_t message, uintptr_t wparam, intptr_t lparam);
intptr_t edit_proc(Handle w, uint32_t message, uintptr_t wparam, intptr_t lparam);
intptr_t listbox_proc(Handle w, uint32_t message, uintptr_t wparam, intptr_t lparam);
intptr_t combobox_proc(Handle w, uint32_t message, uintptr_t wparam, intptr_t lparam);
intptr_t scrollbar_proc(Handle w, uint32_t message, uintptr_t wparam, intptr_t lparam);

}  // namespace zal::controls
