// fileexists and directoryexists: a find-first search for the path, so
// the last part may hold the wildcards '*' and '?', and a folder counts
// as found as well as a file.
#include <dirent.h>
#include <sys/stat.h>

#include "core/builtin_args.h"
#include "lib/cell_text.h"
#include "lib/files_handlers.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "vm/operators.h"

namespace zal {

namespace {

char16_t fold(char16_t c) {
    // Folds A to Z and the Latin-1 capitals 0xC0 to 0xDE to lower case by adding 0x20, leaving out
    // 0xD7, the multiplication sign.
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return static_cast<char16_t>(c + 0x20);
    return c;
}

// '*' any run of characters, '?' one character; case is ignored.
bool wildcard_match(std::u16string_view pattern, std::u16string_view name) {
    // star remembers the last '*' and resume the name position it was tried from. On a mismatch
    // the star takes one more character: "a*c" against "abc" first tries 'c' against 'b', then
    // retries from the 'c' and matches.
    size_t p = 0, n = 0, star = std::u16string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            star = p++;
            resume = n;
        } else if (p < pattern.size() && (pattern[p] == u'?' || fold(pattern[p]) == fold(name[n]))) {
            ++p;
            ++n;
        } else if (star != std::u16string_view::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*') ++p;
    return p == pattern.size();
}

// "*.*" and other patterns ending in ".*" also find names without a dot.
bool find_first_match(std::u16string_view pattern, std::u16string_view name) {
    if (wildcard_match(pattern, name)) return true;
    // For example, "*.*" fails against "readme", but "*" then matches it.
    return pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == u".*" &&
           name.find(u'.') == std::u16string_view::npos && wildcard_match(pattern.substr(0, pattern.size() - 2), name);
}

bool find_first(std::string_view narrow_path) {
    std::string path = device_path(narrow_to_utf8(narrow_path));
    // An empty path, or one ending in '/', is never found.
    if (path.empty() || path.back() == '/') return false;
    size_t slash = path.rfind('/');
    std::string last = path.substr(slash == std::string::npos ? 0 : slash + 1);
    // A last part without wildcards is tested directly with stat, so an existing file or folder
    // counts.
    if (last.find_first_of("*?") == std::string::npos) {
        struct stat st;
        return ::stat(resolve_path(narrow_to_utf8(narrow_path)).c_str(), &st) == 0;
    }
    // A path without a slash is searched in the current directory; otherwise the folder part is
    // resolved with its trailing slash.
    std::string folder = slash == std::string::npos ? "." : resolve_path(path.substr(0, slash + 1));
    // An empty resolved folder means the root.
    DIR* dir = ::opendir(folder.empty() ? "/" : folder.c_str());
    if (!dir) return false;
    std::u16string pattern = utf8_to_wide(last);
    bool found = false;
    while (dirent* entry = ::readdir(dir)) {
        std::string_view name = entry->d_name;
        // The entries for the folder itself and its parent never count as matches.
        if (name == "." || name == "..") continue;
        if (find_first_match(pattern, utf8_to_wide(name))) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

void exists_test(Node*) {
    ArgCells args(1);
    CellText path(args[0]);
    push_bool(find_first(path.narrow()));
}

}  // namespace

void bi_fileexists(Node* n) { exists_test(n); }
// Both names run the same test, so each finds files and folders alike.
void bi_directoryexists(Node* n) { exists_test(n); }

}  // namespace zal
