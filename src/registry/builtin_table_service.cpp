// Start-up registration rows: COM and ActiveX, regular expressions, device information, packages.
// Columns: name, kind, argument count, results, variable arguments, stack mark.
#include "registry/builtin_table.h"

namespace zal {

namespace {

// COM automation and ActiveX.
const BuiltinRow com_rows[] = {
    {"CreateCOMObject",      BK_FIXED,       1, 1, 0, 0},
    {"FreeCOMObject",        BK_VARIABLE,    0, 1, 1, 1},
    {"QueryInterface",       BK_FIXED,       2, 1, 0, 0},
    {"CreateCOMObjectFrom",  BK_FIXED,       1, 1, 0, 0},
    {"GetProperty",          BK_VARIABLE,    0, 1, 1, 1},
    {"SetProperty",          BK_VARIABLE,    0, 1, 1, 1},
    {"Invoke",               BK_VARIABLE,    0, 1, 1, 1},
    {"Dispatch",             BK_FIXED,       1, 1, 0, 0},
    {"COMMethods",           BK_FIXED,       2, 1, 0, 0},
    {"COMProperties",        BK_FIXED,       2, 1, 0, 0},
    {"COMInfo",              BK_FIXED,       4, 0, 0, 0},
    {"COMObjects",           BK_FIXED,       2, 1, 0, 0},
    {"COMLoadTypeLib",       BK_FIXED,       1, 1, 0, 0},
    {"RegisterDLL",          BK_FIXED,       1, 1, 0, 0},
    {"ActiveX",              BK_FIXED,       7, 1, 0, 0},
    {"FreeActiveX",          BK_VARIABLE,    0, 1, 1, 1},
    {"SetActiveXPos",        BK_FIXED,       5, 0, 0, 0},
    {"ActiveXObject",        BK_FIXED,       1, 1, 0, 0},
    {"ActiveXEvents",        BK_FIXED,       1, 1, 0, 0},
    {"ActiveXWnd",           BK_FIXED,       1, 1, 0, 0},
    {"ActiveXDraw",          BK_FIXED,       1, 0, 0, 0},
    {"T",                    BK_FIXED,       2, 1, 0, 0},
    {"VariantType",          BK_FIXED,       1, 1, 0, 0},
    {"ToFloat",              BK_FIXED,       1, 1, 0, 0},
    {"SafeArray",            BK_VARIABLE,    0, 1, 1, 1},
    {"SafeArrayDestroy",     BK_VARIABLE,    0, 1, 1, 1},
};

// Regular expressions.
const BuiltinRow regex_rows[] = {
    {"match",        BK_FIXED,       2, 1, 0, 0},
    {"search",       BK_FIXED,       4, 1, 0, 0},
    {"subexpcount",  BK_FIXED,       0, 1, 0, 0},
    {"subexp",       BK_FIXED,       4, 0, 0, 0},
};

// Device information.
const BuiltinRow device_rows[] = {
    {"soundex",       BK_FIXED,       4, 1, 0, 0},
    {"deviceserial",  BK_FIXED,       1, 1, 0, 0},
    {"deviceowner",   BK_FIXED,       1, 0, 0, 0},
    {"device",        BK_FIXED,       1, 1, 0, 0},
};

// Package archives.
const BuiltinRow packages_rows[] = {
    {"openpackage",               BK_FIXED,       2, 1, 0, 0},
    {"closepackage",              BK_FIXED,       1, 0, 0, 0},
    {"addfiletopackage",          BK_FIXED,       2, 0, 0, 0},
    {"addfiletopackageex",        BK_FIXED,       3, 0, 0, 0},
    {"deletefilefrompackage",     BK_FIXED,       2, 0, 0, 0},
    {"extractfilefrompackage",    BK_FIXED,       2, 1, 0, 0},
    {"extractfilefrompackageex",  BK_FIXED,       3, 0, 0, 0},
    {"packagefileexists",         BK_FIXED,       2, 1, 0, 0},
    {"packagefiles",              BK_FIXED,       2, 1, 0, 0},
    {"loadpackagefile",           BK_FIXED,       3, 1, 0, 0},
    {"wloadpackagefile",          BK_FIXED,       3, 1, 0, 0},
    {"packagechanged",            BK_FIXED,       1, 1, 0, 0},
    {"savepackage",               BK_FIXED,       3, 0, 0, 0},
    {"packagefilesize",           BK_FIXED,       2, 1, 0, 0},
};

}  // namespace

// The array sizes set each family's span length, so a row added needs no count changed. These
// blocks hold 26, 4, 4 and 14 rows: 48 in all, and match is the 27th. builtin_families places
// these families after core, system and game, so Package archives is the last family of all and
// the only place where a new row may go without shifting indexes stored by compiled files. Each
// BK_VARIABLE row here reads 0, 1, 1, 1 and each BK_FIXED row ends in 0, 0.
std::span<const BuiltinFamily> service_builtin_families() {
    static const BuiltinFamily families[] = {
        {"COM automation and ActiveX", com_rows},
        {"Regular expressions", regex_rows},
        {"Device information", device_rows},
        {"Package archives", packages_rows},
    };
    // The array is a function-local static built once, so the span returned stays valid for the
    // whole run and every call yields the same four families in the same order.
    return families;
}

}  // namespace zal
