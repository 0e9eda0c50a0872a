/*
 * Writes, removes and reads in-process class entries under the class root of the registry store.
 * Class ids are parsed and reprinted through guid_text, so keys always use the uppercase brace
 * form whatever case the caller gave. ProgIDs pass through plain_progid before they become key
 * names. Text is converted between UTF-8, UTF-16 and ASCII at the edges.
 */
#include "com/com_registration.h"

#include "com/com_guid.h"
#include "platform/registry_store.h"
#include "platform/text.h"

namespace zal::com {

namespace {

constexpr RegistryHive kRoot = RegistryHive::ClassesRoot;

std::u16string widen_ascii(std::string_view s) { return std::u16string(s.begin(), s.end()); }

std::string narrow_ascii(std::u16string_view s) {
    std::string out;
    // Code units of 0x80 and above become '?', so the narrowed ProgID never holds multibyte text.
    for (char16_t c : s) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

bool plain_progid(std::string_view p) {
    // Up to 39 characters, none a path separator or control character, so the ProgID cannot name a
    // nested key.
    if (p.empty() || p.size() > 39) return false;
    for (char c : p)
        if (c == '\\' || c == '/' || static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

}  // namespace

bool register_class(const char* clsid, const char* progid, const char* server_path, bool is_control) {
    if (!clsid || !server_path || !parse_guid(std::string_view(clsid))) return false;
    // Reprinting the parsed id gives the uppercase brace form, so an id given in lowercase is
    // stored, looked up and deleted under the same key.
    std::string id = guid_text(*parse_guid(std::string_view(clsid)));
    std::string key = "CLSID\\" + id;
    std::u16string path = zal::utf8_to_wide(server_path);
    bool ok = registry_set_text(key + "\\InprocServer32", "", path, kRoot);
    if (progid) {
        if (!plain_progid(progid)) return false;
        ok = ok && registry_set_text(key + "\\ProgID", "", widen_ascii(progid), kRoot);
        ok = ok && registry_set_text(std::string(progid) + "\\CLSID", "", widen_ascii(id), kRoot);
    }
    if (is_control) ok = ok && registry_create_key(key + "\\Control", kRoot);
    return ok;
}

bool unregister_class(const char* clsid, const char* progid) {
    if (!clsid || !parse_guid(std::string_view(clsid))) return false;
    // The class key goes first; the result is true once the id parses, whatever either delete
    // reports, and a ProgID failing plain_progid is skipped.
    registry_delete_key("CLSID\\" + guid_text(*parse_guid(std::string_view(clsid))), kRoot);
    if (progid && plain_progid(progid)) registry_delete_key(progid, kRoot);
    return true;
}

std::optional<CLSID> clsid_from_progid(std::u16string_view progid) {
    std::string p = narrow_ascii(progid);
    if (!plain_progid(p)) return std::nullopt;
    std::u16string text;
    if (!registry_get_text(p + "\\CLSID", "", text, kRoot)) return std::nullopt;
    return parse_guid(std::u16string_view(text));
}

std::string class_server_path(const CLSID& clsid) {
    std::u16string text;
    if (!registry_get_text("CLSID\\" + guid_text(clsid) + "\\InprocServer32", "", text, kRoot)) return {};
    return zal::wide_to_utf8(text);
}

std::vector<RegisteredClass> registered_classes() {
    std::vector<RegisteredClass> out;
    for (const std::string& id : registry_subkeys("CLSID", kRoot)) {
        std::string key = "CLSID\\" + id;
        std::u16string server, progid;
        // Entries lacking either text value are skipped rather than reported.
        if (!registry_get_text(key + "\\InprocServer32", "", server, kRoot)) continue;
        if (!registry_get_text(key + "\\ProgID", "", progid, kRoot)) continue;
        RegisteredClass c;
        c.progid = narrow_ascii(progid);
        c.server_path = zal::wide_to_utf8(server);
        // A class counts as a control when either marker key exists.
        c.is_control = registry_key_exists(key + "\\Control", kRoot) ||
                       registry_key_exists(key + "\\ToolboxBitmap32", kRoot);
        out.push_back(std::move(c));
    }
    return out;
}

}  // namespace zal::com
