/*
 * Turns file names written the handheld's way into Linux paths. device_path maps '\' to '/' and
 * places names that start with '\' under device_folder, which is ZAL_DEVICE, or else root_folder
 * (ZAL_ROOT or the executable's folder). When that path does not exist as written, resolve_path
 * rebuilds it one component at a time, taking each component from its parent folder's listing
 * while ignoring case. path_exists and is_directory stat the resolved name, so they follow the
 * same matching.
 */
#include "platform/paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "platform/text.h"

namespace zal {

namespace {

bool entry_exists(const std::string& path) {
    struct stat st;
    // Uses lstat, so a symbolic link counts as present even when its target is missing.
    return ::lstat(path.c_str(), &st) == 0;
}

std::u16string folded(std::string_view utf8_name) {
    std::u16string s = utf8_to_wide(utf8_name);
    for (char16_t& c : s)
        if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) c = static_cast<char16_t>(c + 0x20);
    return s;
}

// The entry of `folder` whose name equals `name` ignoring case; the
// smallest such name when several do, so the choice is stable.
std::optional<std::string> find_ignoring_case(const std::string& folder, std::string_view name) {
    // An empty folder is what a relative name's first component gets, and it is looked up in the
    // current directory.
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return std::nullopt;
    std::u16string wanted = folded(name);
    std::optional<std::string> best;
    while (dirent* entry = ::readdir(dir)) {
        std::string_view candidate = entry->d_name;
        if (candidate == "." || candidate == "..") continue;
        if (folded(candidate) == wanted && (!best || candidate < *best)) best = std::string(candidate);
    }
    ::closedir(dir);
    return best;
}

}  // namespace

std::string map_separators(std::string_view name) {
    std::string mapped(name);
    for (char& c : mapped)
        if (c == '\\') c = '/';
    return mapped;
}

std::string device_folder() {
    const char* device = std::getenv("ZAL_DEVICE");
    if (!device || !*device) return root_folder();
    std::string folder = map_separators(device);
    if (folder.back() != '/') folder += '/';
    return folder;
}

std::string device_path(std::string_view name) {
    // With ZAL_DEVICE=/sd, "\My Documents\a.txt" becomes "/sd/My Documents/a.txt".
    if (!name.empty() && name[0] == '\\') return device_folder() + map_separators(name.substr(1));
    return map_separators(name);
}

std::string resolve_path(std::string_view name) {
    std::string mapped = device_path(name);
    if (mapped.empty() || entry_exists(mapped)) return mapped;
    std::string resolved;
    size_t pos = 0;
    if (mapped[0] == '/') {
        resolved = "/";
        pos = 1;
    }
    while (pos < mapped.size()) {
        size_t slash = mapped.find('/', pos);
        std::string_view part = std::string_view(mapped).substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
        // Empty parts from doubled slashes, ".", and ".." are copied without any lookup.
        if (!part.empty() && part != "." && part != "..") {
            std::string exact = resolved + std::string(part);
            if (entry_exists(exact)) {
                resolved = std::move(exact);
            } else if (auto match = find_ignoring_case(resolved, part)) {
                resolved += *match;
            } else {
                // If any one component matches nothing, the whole unresolved path is given back,
                // so callers then act on it as written.
                return mapped;
            }
        } else {
            resolved += part;
        }
        if (slash == std::string::npos) break;
        resolved += '/';
        pos = slash + 1;
    }
    return resolved;
}

bool path_exists(std::string_view name) {
    struct stat st;
    return ::stat(resolve_path(name).c_str(), &st) == 0;
}

bool is_directory(std::string_view name) {
    struct stat st;
    return ::stat(resolve_path(name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string executable_path() {
    std::string buf(256, '\0');
    for (;;) {
        ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0) return {};
        // readlink neither terminates the text nor reports truncation, so a result that fills the
        // buffer may be cut off and is retried with twice the space.
        if (static_cast<size_t>(n) < buf.size()) {
            buf.resize(static_cast<size_t>(n));
            return buf;
        }
        buf.resize(buf.size() * 2);
    }
}

std::string root_folder() {
    const char* override_root = std::getenv("ZAL_ROOT");
    if (override_root && *override_root) {
        std::string root = map_separators(override_root);
        if (root.back() != '/') root += '/';
        return root;
    }
    std::string exe = executable_path();
    size_t slash = exe.rfind('/');
    return slash == std::string::npos ? std::string() : exe.substr(0, slash + 1);
}

}  // namespace zal
