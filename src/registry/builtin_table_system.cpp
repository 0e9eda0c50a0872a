// Start-up registration rows: system, dialogs, files, windows and controls.
// Columns: name, kind, argument count, results, variable arguments, stack mark.
#include "registry/builtin_table.h"

namespace zal {

namespace {

// System, dialogs and files.
const BuiltinRow system_rows[] = {
    {"tick",              BK_FIXED,       0, 1, 0, 0},
    {"showmessage",       BK_VARIABLE,    0, 1, 1, 1},
    {"getfile",           BK_VARIABLE,    0, 1, 1, 1},
    {"putfile",           BK_VARIABLE,    0, 1, 1, 1},
    {"fileexists",        BK_FIXED,       1, 1, 0, 0},
    {"directoryexists",   BK_FIXED,       1, 1, 0, 0},
    {"delay",             BK_FIXED,       1, 0, 0, 0},
    {"makelcid",          BK_FIXED,       2, 1, 0, 0},
    {"makelangid",        BK_FIXED,       2, 1, 0, 0},
    {"createthread",      BK_FIXED,       5, 1, 0, 0},
    {"reset",             BK_FIXED,       1, 0, 0, 0},
    {"showstatuswindow",  BK_FIXED,       1, 0, 0, 0},
    {"waitcursor",        BK_FIXED,       1, 0, 0, 0},
    {"_debuglog",         BK_FIXED,       1, 0, 0, 0},
    {"fopen",             BK_FIXED,       2, 1, 0, 0},
    {"fclose",            BK_FIXED,       1, 0, 0, 0},
    {"fread",             BK_FIXED,       4, 1, 0, 0},
    {"fwrite",            BK_FIXED,       4, 1, 0, 0},
    {"fseek",             BK_FIXED,       3, 0, 0, 0},
    {"readstring",        BK_FIXED,       1, 1, 0, 0},
    {"writestring",       BK_FIXED,       2, 0, 0, 0},
    {"ftell",             BK_FIXED,       1, 1, 0, 0},
    {"feof",              BK_FIXED,       1, 1, 0, 0},
    {"ferror",            BK_FIXED,       1, 1, 0, 0},
    {"fflush",            BK_FIXED,       1, 1, 0, 0},
    {"fgetpos",           BK_FIXED,       2, 1, 0, 0},
    {"fsetpos",           BK_FIXED,       2, 1, 0, 0},
};

// Windows, forms, menus and controls.
const BuiltinRow windows_rows[] = {
    {"newform",           BK_FIXED,       3, 1, 0, 0},
    {"newformex",         BK_FIXED,       9, 1, 0, 0},
    {"newdlg",            BK_FIXED,       5, 1, 0, 0},
    {"showmodal",         BK_FIXED,       3, 1, 0, 0},
    {"newfont",           BK_FIXED,       6, 1, 0, 0},
    {"setfont",           BK_FIXED,       2, 0, 0, 0},
    {"getfont",           BK_FIXED,       1, 1, 0, 0},
    {"setfontcolor",      BK_FIXED,       2, 0, 0, 0},
    {"setbackcolor",      BK_FIXED,       2, 0, 0, 0},
    {"destroywindow",     BK_FIXED,       1, 1, 0, 0},
    {"showwindow",        BK_FIXED,       2, 1, 0, 0},
    {"registerclass",     BK_FIXED,       2, 0, 0, 0},
    {"unregisterclass",   BK_FIXED,       1, 0, 0, 0},
    {"setuserdata",       BK_FIXED,       2, 0, 0, 0},
    {"getuserdata",       BK_FIXED,       1, 1, 0, 0},
    {"inherited",         BK_FIXED,       4, 1, 0, 0},
    {"getclientrect",     BK_FIXED,       2, 1, 0, 0},
    {"centerform",        BK_FIXED,       1, 0, 0, 0},
    {"setwndproc",        BK_FIXED,       2, 0, 0, 0},
    {"newmenu",           BK_FIXED,       3, 1, 0, 0},
    {"newbutton",         BK_FIXED,       4, 0, 0, 0},
    {"newsubmenu",        BK_FIXED,       4, 1, 0, 0},
    {"newmenuitem",       BK_FIXED,       4, 1, 0, 0},
    {"menucaption",       BK_FIXED,       2, 1, 0, 0},
    {"mainmenu",          BK_FIXED,       1, 1, 0, 0},
    {"newmainmenu",       BK_FIXED,       1, 0, 0, 0},
    {"createacceltable",  BK_FIXED,       2, 0, 0, 0},
    {"newcontrol",        BK_FIXED,       10, 1, 0, 0},
    {"getselstart",       BK_FIXED,       1, 1, 0, 0},
    {"setselstart",       BK_FIXED,       2, 0, 0, 0},
    {"getsellength",      BK_FIXED,       1, 1, 0, 0},
    {"setsellength",      BK_FIXED,       2, 0, 0, 0},
    {"getseltext",        BK_FIXED,       1, 1, 0, 0},
    {"setseltext",        BK_FIXED,       2, 0, 0, 0},
    {"gettext",           BK_FIXED,       1, 1, 0, 0},
    {"settext",           BK_FIXED,       2, 0, 0, 0},
    {"gettextline",       BK_FIXED,       2, 1, 0, 0},
    {"wgetseltext",       BK_FIXED,       1, 1, 0, 0},
    {"wsetseltext",       BK_FIXED,       2, 0, 0, 0},
    {"wgettext",          BK_FIXED,       1, 1, 0, 0},
    {"wsettext",          BK_FIXED,       2, 0, 0, 0},
    {"wgettextline",      BK_FIXED,       2, 1, 0, 0},
    {"getitemindex",      BK_FIXED,       1, 1, 0, 0},
    {"setitemindex",      BK_FIXED,       2, 0, 0, 0},
    {"getitem",           BK_FIXED,       2, 1, 0, 0},
    {"setitem",           BK_FIXED,       3, 0, 0, 0},
    {"wgetitem",          BK_FIXED,       2, 1, 0, 0},
    {"wsetitem",          BK_FIXED,       3, 0, 0, 0},
    {"ptinrect",          BK_FIXED,       2, 1, 0, 0},
    {"RGB",               BK_FIXED,       3, 1, 0, 0},
};

}  // namespace

// These 27 system rows and 50 window rows follow the core families and precede the game and
// service families in builtin_families. Adding, removing or moving any row here, even at the end
// of windows_rows, shifts the registry index of every later row, game and service included, and so
// breaks indexes already stored by compiled files. Within this block newform is the 28th row,
// right after fsetpos. Each BK_VARIABLE row here, such as showmessage, reads 0, 1, 1, 1;
// newcontrol's 10 arguments are the largest count, well within uint8_t.
std::span<const BuiltinFamily> system_builtin_families() {
    static const BuiltinFamily families[] = {
        {"System, dialogs and files", system_rows},
        {"Windows, forms, menus and controls", windows_rows},
    };
    // The static array is built on first call and lives for the run, so the span never dangles;
    // its length, two families, comes from the initializer.
    return families;
}

}  // namespace zal
