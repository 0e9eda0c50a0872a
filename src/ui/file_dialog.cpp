// getfile and putfile: a modal dialog of our own on the screen listing a
// folder (folders first, then the files the chosen type's patterns
// match), a name field, a chooser among the filter's types, OK in the
// caption and a Cancel button. Saving over an existing file asks first.
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/builtin_args.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/screen.h"
#include "platform/screen_input.h"
#include "ui/control_common.h"
#include "ui/message_queue.h"
#include "ui/ui_args.h"
#include "ui/window_builtins.h"

namespace zal {

using namespace ws;
using namespace controls;

namespace {

// Control ids of the dialog's children. The caption's OK arrives as id 1 and Cancel as kCancelId.
// The static labels get 7, 8 and 9, which no code reads back.
constexpr uint32_t kListId = 10, kNameId = 11, kTypeId = 12, kCancelId = 2;

// One description|patterns pair of the filter; patterns lower-case.
struct FileType {
    std::string description;
    std::vector<std::string> patterns;
};

// State of one open dialog. It lives in the dialog window's extra slot, so dialog_of finds it from
// the handle and it goes away with the window. The procedure sets done, and the modal loop in
// run_file_dialog polls it.
struct FileDialog : WindowExtra {
    bool save = false;
    std::string folder;                 // as the program writes it, ending in a separator
    std::vector<FileType> types;
    // Copied from the chosen FileType by choose_type. fill_list tests each lower-cased file name
    // against these with fnmatch.
    std::vector<std::string> patterns;  // of the chosen type; empty lists every file
    bool must_exist = false;
    std::string default_extension;
    Handle list = 0, name = 0, label = 0, type = 0;
    // 0 keeps the modal loop running; any other value ends it, and only 1 makes run_file_dialog
    // answer chosen.
    int done = 0;                       // 1 chosen, -1 cancelled
    std::string chosen;
};

// The folder of the last successfully chosen path, with its trailing separator. It is the start
// folder when the program passes none, and a cancelled dialog leaves it unchanged.
std::string g_last_folder;

// Null once the window is gone or carries other state. Callers check it again after anything that
// runs messages, since the dialog can be destroyed meanwhile.
FileDialog* dialog_of(Handle w) {
    Window* win = find_window(w);
    return win ? dynamic_cast<FileDialog*>(win->extra.get()) : nullptr;
}

bool ends_with_separator(const std::string& s) { return !s.empty() && (s.back() == '\\' || s.back() == '/'); }

// Rebuilds the list from d.folder. The folder is mapped to a host path and each entry is checked
// with stat; entries stat rejects are skipped. Folders get a trailing backslash, which is how the
// list handler later tells them from files. A file is kept when any pattern matches its
// lower-cased name, or when there are no patterns. An unreadable folder lists only "..".
void fill_list(FileDialog& d) {
    send_message(d.list, LB_RESETCONTENT, 0, 0);
    std::vector<std::string> folders, files;
    std::string linux_folder = resolve_path(d.folder);
    if (DIR* dir = opendir(linux_folder.c_str())) {
        while (dirent* e = readdir(dir)) {
            std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            struct stat st;
            if (stat((linux_folder + "/" + name).c_str(), &st) != 0) continue;
            if (S_ISDIR(st.st_mode)) {
                folders.push_back(name + "\\");
                continue;
            }
            std::string lower = lower_ascii(name);
            bool match = d.patterns.empty();
            for (const std::string& p : d.patterns) match = match || fnmatch(p.c_str(), lower.c_str(), 0) == 0;
            if (match) files.push_back(name);
        }
        closedir(dir);
    }
    // Folders and files are sorted separately, by byte value, so the folders stay ahead of every
    // file.
    std::sort(folders.begin(), folders.end());
    std::sort(files.begin(), files.end());
    // ".." always heads the list, so even an empty folder offers a way up.
    std::vector<std::string> entries{"..\\"};
    entries.insert(entries.end(), folders.begin(), folders.end());
    entries.insert(entries.end(), files.begin(), files.end());
    for (const std::string& e : entries) {
        std::u16string text = narrow_to_wide(e);
        // The list box gets the address of a string that lives only for this call.
        send_message(d.list, LB_ADDSTRING, 0, reinterpret_cast<intptr_t>(&text));
    }
    std::u16string label = narrow_to_wide(d.folder);
    set_window_text(d.label, label);
}

// ".." drops the trailing separator and then the last component: "C:\a\b\" becomes "C:\a\b", which
// is cut after the last backslash to give "C:\a\". When the only separator is at position 0, or
// there is none, the folder stays as it is. Any other entry already ends in a backslash, so
// appending it yields a proper folder.
void open_entry(FileDialog& d, const std::string& entry) {
    if (entry == "..\\") {
        std::string f = d.folder;
        if (ends_with_separator(f)) f.pop_back();
        size_t cut = f.find_last_of("\\/");
        if (cut != std::string::npos && cut > 0) d.folder = f.substr(0, cut + 1);
    } else {
        d.folder += entry;
    }
    fill_list(d);
}

// Reads the name field; an empty name does nothing. A name without any dot gets the default
// extension, so "notes" with "txt" becomes "notes.txt" while "my.notes" is left alone. Opening a
// path that does not exist returns silently and leaves the dialog open.
void confirm(Handle w, FileDialog& d) {
    std::string name = wide_to_narrow(get_window_text(d.name));
    if (name.empty()) return;
    if (!d.default_extension.empty() && name.find('.') == std::string::npos) name += "." + d.default_extension;
    std::string path = d.folder + name;
    if (d.must_exist && !path_exists(path)) return;
    // Replacing a file is confirmed; the default answer (and so a run
    // nobody answers) keeps it.
    if (d.save && path_exists(path)) {
        std::string question = narrow_to_utf8(name) + " already exists.\nDo you want to replace it?";
        if (message_box("Save As...", question, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES) {
            if (is_window(d.name)) set_focus(d.name);
            return;
        }
    }
    // The message box runs messages while it waits, and the dialog may be destroyed meanwhile. d
    // is written only if w still carries its dialog state.
    if (!dialog_of(w)) return;
    d.chosen = path;
    d.done = 1;
}

// The combo's entries were added in the order of types, so the selection index maps straight onto
// types. Either no selection (-1) or an index beyond types leaves the patterns as they were.
void choose_type(FileDialog& d) {
    auto index = static_cast<int32_t>(send_message(d.type, CB_GETCURSEL, 0, 0));
    if (index < 0 || static_cast<size_t>(index) >= d.types.size()) return;
    d.patterns = d.types[static_cast<size_t>(index)].patterns;
    fill_list(d);
}

// WM_CLOSE only marks the dialog cancelled; run_file_dialog destroys the window after its loop.
// Commands act only on notification code 0 for OK and Cancel, and on selection changes for the
// list and type chooser.
intptr_t file_dialog_proc(Handle w, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    FileDialog* d = dialog_of(w);
    if (!d) return def_window_proc(w, message, wparam, lparam);
    if (message == WM_CLOSE) {
        d->done = -1;
        return 0;
    }
    if (message != WM_COMMAND) return def_window_proc(w, message, wparam, lparam);
    uint32_t id = low_word(wparam), code = high_word(wparam);
    if (id == 1 && code == 0) confirm(w, *d);
    else if (id == kCancelId && code == 0) d->done = -1;
    else if (id == kListId && code == LBN_SELCHANGE) {
        // The current selection's index goes straight to LB_GETTEXT, which fills entry through its
        // address. Folder entries navigate; files are copied into the name field.
        auto index = static_cast<uintptr_t>(send_message(d->list, LB_GETCURSEL, 0, 0));
        std::u16string entry;
        send_message(d->list, LB_GETTEXT, index, reinterpret_cast<intptr_t>(&entry));
        std::string text = wide_to_narrow(entry);
        if (ends_with_separator(text)) open_entry(*d, text);
        else set_window_text(d->name, entry);
    } else if (id == kTypeId && code == CBN_SELCHANGE) {
        choose_type(*d);
    }
    return 0;
}

// The filter's description|patterns pairs; patterns are split at ';' and
// "*.*" lists every file, names without a dot too.
std::vector<FileType> file_types(const std::string& filter) {
    // The whole filter is split at '|', keeping empty parts. For example,
    // "Text|*.txt;*.TXT|All|*.*" gives four parts, read as pairs from the start; an odd trailing
    // part is dropped.
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t bar = filter.find('|', start);
        parts.push_back(filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    std::vector<FileType> types;
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        FileType type{parts[i], {}};
        size_t from = 0;
        const std::string& list = parts[i + 1];
        // Using <= lets the piece after a trailing ';' be read. It is empty and is skipped below.
        // "*.TXT" is lower-cased to "*.txt".
        while (from <= list.size()) {
            size_t semi = list.find(';', from);
            std::string p = lower_ascii(list.substr(from, semi == std::string::npos ? std::string::npos : semi - from));
            if (p == "*.*") p = "*";
            if (!p.empty()) type.patterns.push_back(p);
            if (semi == std::string::npos) break;
            from = semi + 1;
        }
        types.push_back(std::move(type));
    }
    return types;
}

// The three characters three places after the first '|': "txt" of "*.txt".
std::string default_extension_of(const std::string& filter) {
    // Assumes the pattern starts with "*.". For "Text|*.txt", bar is 4 and the three characters
    // from 7 give "txt". The answer is empty without a '|', when fewer than four characters follow
    // the bar, or when a '*' stands there. In "C|*.c;*.h" the three characters "c;*" are cut at
    // ';' to give "c".
    size_t bar = filter.find('|');
    if (bar == std::string::npos || bar + 3 >= filter.size() || filter[bar + 3] == '*') return {};
    std::string ext = filter.substr(bar + 3, 3);
    size_t cut = ext.find_first_of("|;");
    return ext.substr(0, cut);
}

// Answers the chosen path, or an empty string on cancel or failure. The class is registered once
// per process. The window is at most 232 by 250, shrunk to fit the screen, centred horizontally
// and 26 pixels from the top.
std::string run_file_dialog(bool save, const std::string& filter, const std::string& folder) {
    // Without a screen to show it on and nothing to answer it, the dialog
    // is cancelled at once, as a headless message box takes its default.
    start_screen_input();
    if (is_headless() && !input_source()) return {};
    static bool registered = false;
    if (!registered) {
        registered = true;
        WindowClass cls;
        cls.name = "zal_file_dialog";
        cls.proc = file_dialog_proc;
        register_class(cls);
    }
    register_control_classes();
    const Screen& s = device_screen();
    int width = std::min(s.width - 8, 232), height = std::min(s.height - 40, 250);
    Handle owner = get_active_window();
    Handle w = create_window(WS_EX_CAPTIONOKBTN, "zal_file_dialog", save ? u"Save As..." : u"Open...",
                             WS_POPUP | WS_CAPTION, (s.width - width) / 2, 26, width, height, 0, 0, owner);
    if (!w) return {};
    auto state = std::make_unique<FileDialog>();
    FileDialog& d = *state;
    // The state is attached before any child exists, so messages sent while the children are
    // created already find it. d stays a reference into the window's extra slot.
    find_window(w)->extra = std::move(state);
    // The folder argument wins, then the last folder chosen, then root_folder. A separator is
    // appended when missing, since paths are built by plain concatenation.
    d.folder = !folder.empty() ? folder : !g_last_folder.empty() ? g_last_folder : root_folder();
    if (!ends_with_separator(d.folder)) d.folder += "\\";
    d.save = save;
    d.types = file_types(filter);
    if (!d.types.empty()) d.patterns = d.types[0].patterns;
    // Open requires an existing file; only Save appends a default extension.
    d.must_exist = !save;
    if (save) d.default_extension = default_extension_of(filter);
    Rect c = client_rect(w);
    uint32_t font = default_window_font();
    // Every child gets the same font handle. It is deleted only after the dialog window is
    // destroyed.
    auto child = [&](const char* cls, uint32_t id, uint32_t style, int x, int y, int cw, int ch, const char16_t* text) {
        Handle h = create_window(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, cw, ch, w, id);
        send_message(h, WM_SETFONT, font, 0);
        return h;
    };
    d.label = child("STATIC", 9, 0, 4, 2, c.right - 8, 16, u"");
    d.list = child("LISTBOX", kListId, LBS_NOTIFY | WS_VSCROLL, 4, 20, c.right - 8, c.bottom - 106, u"");
    child("STATIC", 8, 0, 4, c.bottom - 82, 60, 16, u"Name:");
    d.name = child("EDIT", kNameId, 0, 4, c.bottom - 64, c.right - 8, 22, u"");
    child("BUTTON", kCancelId, 0, c.right - 64, c.bottom - 84, 60, 18, u"Cancel");
    child("STATIC", 7, 0, 4, c.bottom - 38, 36, 16, u"Type:");
    d.type = child("COMBOBOX", kTypeId, 0, 40, c.bottom - 40, c.right - 44, 20, u"");
    for (const FileType& t : d.types) {
        std::u16string text = narrow_to_wide(t.description);
        send_message(d.type, CB_ADDSTRING, 0, reinterpret_cast<intptr_t>(&text));
    }
    if (!d.types.empty()) send_message(d.type, CB_SETCURSEL, 0, 0);
    fill_list(d);
    // The owner is disabled while the dialog runs. Afterwards it is re-enabled and activated, but
    // only if it still exists.
    if (owner) enable_window(owner, false);
    show_window(w, SW_SHOW);
    set_focus(d.name);
    // Escape cancels before dispatch, so no control ever sees it. The loop also ends when no
    // program is left or input has ended. done is then not 1, so the answer is empty.
    while (dialog_of(w) && dialog_of(w)->done == 0) {
        QueuedMessage m;
        if (take_message(m, -1)) {
            if (m.message == WM_KEYDOWN && m.wparam == VK_ESCAPE) dialog_of(w)->done = -1;
            else dispatch_message(m);
        }
        if (!vm.apps || input_has_ended()) break;
    }
    std::string result;
    // The last folder is cut from the chosen path: "\docs\a.txt" leaves "\docs\".
    if (FileDialog* left = dialog_of(w); left && left->done == 1) {
        result = left->chosen;
        size_t cut = result.find_last_of("\\/");
        g_last_folder = cut == std::string::npos ? std::string() : result.substr(0, cut + 1);
    }
    if (owner && is_window(owner)) {
        enable_window(owner, true);
        set_active_window(owner);
    }
    destroy_window(w);
    gdi::delete_object(font);
    return result;
}

// Arguments: the filter, then the folder, both optional. Pushes the path as text, empty when
// cancelled.
void file_builtin(bool save) {
    std::vector<Cell> args = pop_marked_args();
    std::string filter = args.empty() ? std::string() : arg_narrow(args[0]);
    std::string folder = args.size() > 1 ? arg_narrow(args[1]) : std::string();
    std::string path = run_file_dialog(save, filter, folder);
    push_new_text(path);
}

}  // namespace

void bi_getfile(Node*) { file_builtin(false); }
void bi_putfile(Node*) { file_builtin(true); }

}  // namespace zal
