/*
 * Keeps registry keys and values as files under registry_folder(). Each hive has its own folder,
 * each backslash-separated key part is a subfolder with an encoded name, and each value is a file
 * named '=' plus the encoded value name. Every call rebuilds the key's folder through key_folder,
 * which returns empty when the store is unavailable, and then uses plain mkdir, lstat, unlink and
 * whole-file reads and writes. Text values are stored as UTF-16 little-endian bytes.
 * registry_subkeys turns folder names back into key names through decode_name.
 */
#include "platform/registry_store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <filesystem>

#include "platform/file_io.h"

namespace zal {

namespace {

// Indexed by the hive's integer value, so this order has to follow RegistryHive's.
constexpr const char* kHiveFolders[] = {"HKEY_CURRENT_USER", "HKEY_CLASSES_ROOT", "HKEY_LOCAL_MACHINE"};

bool is_plain(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.' || c == ' ';
}

// A name as one file-name component: ASCII letters upper-cased, every
// other byte outside the plain set (and a leading '.') as %XX. No
// result can be "." or "..", hold a '/', or start with '=' (values'
// prefix).
std::string encode_name(std::string_view name) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        // Upper-casing folds names, so "Software" and "SOFTWARE" share one folder.
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        // For example, ".." becomes "%2E.", "a/b" becomes "A%2FB", and "=" becomes "%3D".
        if (is_plain(c) && !(i == 0 && c == '.')) {
            out += c;
        } else {
            auto byte = static_cast<unsigned char>(c);
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
    return out;
}

// The folder of a key; empty when the store is unavailable or the key has
// no parts.
std::string key_folder(std::string_view key, RegistryHive hive) {
    std::string folder = registry_folder();
    if (folder.empty()) return {};
    folder += '/';
    folder += kHiveFolders[static_cast<int>(hive)];
    bool any = false;
    size_t pos = 0;
    while (pos <= key.size()) {
        size_t sep = key.find('\\', pos);
        if (sep == std::string_view::npos) sep = key.size();
        // Empty parts from leading, trailing or doubled backslashes are skipped, so
        // "\Software\\App\" gives .../SOFTWARE/APP.
        if (sep > pos) {
            folder += '/';
            folder += encode_name(key.substr(pos, sep - pos));
            any = true;
        }
        pos = sep + 1;
    }
    return any ? folder : std::string();
}

std::string value_file(const std::string& folder, std::string_view value) {
    // The default value (empty name) is "=" alone.
    return folder + "/=" + encode_name(value);
}

bool is_folder(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Creates each prefix of the folder that ends at a '/' found from `from` onward, then the whole
// folder, each with mode 0700. It checks that each one is a real folder and not a link.
bool make_folders(const std::string& folder, size_t from) {
    for (size_t pos = folder.find('/', from); ; pos = folder.find('/', pos + 1)) {
        std::string part = folder.substr(0, pos);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (!is_folder(part)) return false;
        if (pos == std::string::npos) return true;
    }
}

}  // namespace

bool registry_create_key(std::string_view key, RegistryHive hive) {
    std::string folder = key_folder(key, hive);
    if (folder.empty()) return false;
    // The offset skips the store folder and its '/', so creation starts at the hive folder;
    // registry_folder itself makes the store folder.
    return make_folders(folder, registry_folder().size() + 1);
}

bool registry_key_exists(std::string_view key, RegistryHive hive) {
    std::string folder = key_folder(key, hive);
    return !folder.empty() && is_folder(folder);
}

bool registry_delete_key(std::string_view key, RegistryHive hive) {
    std::string folder = key_folder(key, hive);
    if (folder.empty() || !is_folder(folder)) return false;
    std::error_code error;
    // Removes the key together with all its subkeys and values.
    std::filesystem::remove_all(folder, error);
    return !error;
}

bool registry_set_bytes(std::string_view key, std::string_view value, std::string_view bytes, RegistryHive hive) {
    // Setting a value first creates any missing parts of its key.
    if (!registry_create_key(key, hive)) return false;
    return write_file_atomic(value_file(key_folder(key, hive), value), bytes, 0600);
}

bool registry_get_bytes(std::string_view key, std::string_view value, std::string& bytes, RegistryHive hive) {
    std::string folder = key_folder(key, hive);
    return !folder.empty() && read_whole_file(value_file(folder, value), bytes);
}

bool registry_set_text(std::string_view key, std::string_view value, std::u16string_view text, RegistryHive hive) {
    std::string bytes;
    bytes.reserve(text.size() * 2);
    for (char16_t unit : text) {
        // Low byte first, so u"Hi" is stored as 48 00 69 00.
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return registry_set_bytes(key, value, bytes, hive);
}

bool registry_get_text(std::string_view key, std::string_view value, std::u16string& text, RegistryHive hive) {
    std::string bytes;
    if (!registry_get_bytes(key, value, bytes, hive)) return false;
    text.clear();
    // An odd last byte is dropped.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
    // One trailing NUL unit is dropped, so a value stored with its terminator reads back without
    // it.
    if (!text.empty() && text.back() == u'\0') text.pop_back();
    return true;
}

bool registry_value_exists(std::string_view key, std::string_view value, RegistryHive hive) {
    std::string folder = key_folder(key, hive);
    struct stat st;
    // Only a regular file counts; a folder or a link with that name is not a value.
    return !folder.empty() && ::lstat(value_file(folder, value).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool registry_delete_value(std::string_view key, std::string_view value, RegistryHive hive) {
    std::string folder = key_folder(key, hive);
    // Deleting a value that is not there gives false.
    return !folder.empty() && ::unlink(value_file(folder, value).c_str()) == 0;
}

}  // namespace zal

namespace zal {

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The inverse of encode_name (letters come back upper-cased).
std::string decode_name(std::string_view name) {
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        // Only %XX with upper-case hex digits, as encode_name writes it, is decoded; anything else
        // is kept as it is.
        if (name[i] == '%' && i + 2 < name.size() && hex_value(name[i + 1]) >= 0 && hex_value(name[i + 2]) >= 0) {
            out += static_cast<char>(hex_value(name[i + 1]) * 16 + hex_value(name[i + 2]));
            i += 2;
        } else {
            out += name[i];
        }
    }
    return out;
}

}  // namespace

std::vector<std::string> registry_subkeys(std::string_view key, RegistryHive hive) {
    std::vector<std::string> names;
    std::string folder = key_folder(key, hive);
    if (folder.empty() || !is_folder(folder)) return names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        std::string name = entry.path().filename().string();
        // Value files (with the '=' prefix) and entries that are not folders are skipped.
        if (name.empty() || name[0] == '=' || !entry.is_directory(ec)) continue;
        names.push_back(decode_name(name));
    }
    // Sorted by the byte order of the decoded, upper-cased names, so the result does not depend on
    // the directory's listing order.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace zal
