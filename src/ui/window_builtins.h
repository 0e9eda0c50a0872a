// Built-in routines of forms, dialogs, controls, menus and the window
// queries, and what they share.
#pragma once
#include "platform/window_system.h"
#include "vm/machine.h"

namespace zal {

// The default font of every form, dialog and control: "MS Sans Serif",
// 12 pixels of character height.
uint32_t default_window_font();
// showmodal's loop; the modal result that ended it.
int run_modal_dialog(ws::Handle dialog, ws::Handle focus, bool keep_position);
// The showstatuswindow switch (on at start).
bool status_window_switch();

#define ZAL_WINDOW_BUILTINS(X)                                                                                      \
    X(newform) X(newformex) X(newdlg) X(centerform) X(showwindow) X(destroywindow) X(setbackcolor) X(setfontcolor)  \
    X(setwndproc) X(inherited) X(setuserdata) X(getuserdata) X(registerclass) X(unregisterclass) X(addevent)       \
    X(clearevents) X(showmodal) X(newcontrol) X(gettext) X(wgettext) X(settext) X(wsettext) X(gettextline)          \
    X(wgettextline) X(getselstart) X(getsellength) X(setselstart) X(setsellength) X(getseltext) X(wgetseltext)      \
    X(setseltext) X(wsetseltext) X(getitemindex) X(setitemindex) X(getitem) X(wgetitem) X(setitem) X(wsetitem)     \
    X(newmainmenu) X(mainmenu) X(newmenu) X(newbutton) X(newsubmenu) X(newmenuitem) X(menucaption) X(newfont)      \
    X(setfont) X(getfont) X(createacceltable) X(getclientrect) X(ptinrect) X(rgb) X(enumwindows) X(applications)   \
    X(forms) X(enumfontfamilies) X(waitcursor) X(showstatuswindow) X(controltoclipboard) X(getfile) X(putfile)

#define ZAL_DECLARE_BUILTIN(name) void bi_##name(Node* node);
ZAL_WINDOW_BUILTINS(ZAL_DECLARE_BUILTIN)
#undef ZAL_DECLARE_BUILTIN

}  // namespace zal
