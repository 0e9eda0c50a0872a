// Storing a token list: registry names as their index, everything else as
// text.
#include <cstring>
#include "compiler/source_files.h"
#include "compiler/zac_format.h"
#include "registry/registry.h"
#include "host/settings.h"
#include "platform/file_io.h"
#include "platform/paths.h"

namespace zal {

namespace {

// Role bytes of postfix tokens (calls, definitions): such a token is a
// program's own name even when its text follows a built-in's.
constexpr unsigned char kRoleBytes[] = {0xE9, 0xE8, 0xE5, 0xE7, 0xEB, 0xE0, 0xEA, 0xEF, 0xEC, 0xE2, 0xC4, 0xE4};

// Linear search over the twelve role bytes.
bool starts_with_role_byte(unsigned char first) {
    for (unsigned char role : kRoleBytes)
        if (first == role) return true;
    return false;
}

// Little-endian, matching get_u16 on the reading side.
void put_u16(std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

void put_u32(std::string& out, uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

}  // namespace

// Stored as text: quoted strings, texts starting with a digit, names ending in $ or in % (except %
// alone), and role-prefixed tokens. The rest are looked up by hash and stored by index only when
// the registry entry really carries this text.
int zac_registry_index(const Token& token) {
    std::string_view text = token.view();
    if (text.empty()) return -1;
    unsigned char first = static_cast<unsigned char>(text.front());
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return -1;
    if (first >= '0' && first <= '9') return -1;
    if (text.back() == '$') return -1;
    if (text.back() == '%' && text != "%") return -1;
    if (starts_with_role_byte(first)) return -1;
    int index = registry_lookup(token.hash);
    // Indexes above INT16_MAX would read back negative as a signed 16-bit value, so they go out as
    // text.
    if (!registry_valid_index(index) || index > INT16_MAX) return -1;
    const RegistryEntry& entry = registry_entry(index);
    // Declared natives depend on the program's own declarations; the name
    // check guards against two names sharing a hash.
    if (entry.library != nullptr || entry.name == nullptr || text != entry.name) return -1;
    return index;
}

std::string encode_zac(const TokenList& tokens, bool target_pc, std::string_view key, const ZacProgress& progress) {
    std::string out;
    // Reserves eight bytes per token; longer text records only cost regrowth.
    out.reserve(kZacHeaderSize + tokens.count * 8);
    out.push_back(static_cast<char>(kVersionMajor));
    out.push_back(static_cast<char>(kVersionMinor));
    out.push_back(static_cast<char>(kVersionRelease));
    out.push_back(static_cast<char>(kZacReserved));
    // Readers warn on any platform byte other than Pocket PC.
    out.push_back(static_cast<char>(target_pc ? kZacPlatformPc : kZacPlatformPocketPc));
    out.push_back(static_cast<char>(kZacFormatMarker));
    long position = 0;
    const long total = static_cast<long>(tokens.count);
    for (const Token* t = tokens.first; t != nullptr; t = t->next) {
        int index = zac_registry_index(*t);
        if (index >= 0) {
            out.push_back(static_cast<char>(kZacTagIndex));
            put_u16(out, static_cast<uint16_t>(index));
        } else {
            out.push_back(static_cast<char>(kZacTagText));
            put_u32(out, t->length);
            out.append(t->text, t->length);
        }
        if (progress) progress(nullptr, ++position, total);
    }
    // The header is scrambled together with the records, so a reader must unscramble before
    // parsing it.
    zac_scramble(out, key);
    return out;
}

bool write_zac_file(const std::string& path, const TokenList& tokens, bool target_pc, const ZacProgress& progress) {
    if (progress) {
        // The label is shown once with total 0, before encoding starts reporting per-token counts.
        std::string shown = "Saving (" + name_part(path) + ")...";
        progress(shown.c_str(), 0, 0);
    }
    std::string bytes = encode_zac(tokens, target_pc, zac_key(), progress);
    return write_file_atomic(resolve_path(path), bytes);
}

// Only a dot after the last slash or backslash counts as an extension: "dir.v/prog" gives
// "dir.v/prog.zac".
std::string compiled_file_name(const std::string& source_path, const char* extension) {
    size_t name_start = source_path.find_last_of("\\/");
    name_start = name_start == std::string::npos ? 0 : name_start + 1;
    size_t dot = source_path.rfind('.');
    std::string base = dot == std::string::npos || dot < name_start ? source_path : source_path.substr(0, dot);
    return base + "." + extension;
}

}  // namespace zal
