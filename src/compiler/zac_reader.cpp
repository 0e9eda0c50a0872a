// Reading compiled programs: header checks, version warnings and the
// records, every length and index checked against the data and registry.
#include <cstring>
#include "compiler/source_files.h"
#include "compiler/zac_format.h"
#include "registry/registry.h"
#include "host/settings.h"
#include "platform/file_io.h"
#include "platform/paths.h"

namespace zal {

namespace {

// Little-endian: the low byte comes first, so the bytes 0x34 0x12 read as 0x1234.
uint16_t get_u16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t get_u32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// One record at offset `at`; false when it is damaged.
struct Record {
    std::string_view text;
    size_t size = 0;
};

// Callers keep `at` below plain.size(), so the tag byte exists. An index record takes 3 bytes: the
// tag and a signed 16-bit index that must name a registry entry with a name and no library. A text
// record takes 5 bytes plus its length, and its text is a view into plain itself. Any other tag
// counts as damage.
bool read_record(std::string_view plain, size_t at, Record& record) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(plain.data()) + at;
    size_t left = plain.size() - at;
    if (p[0] == kZacTagIndex) {
        if (left < 3) return false;
        // Sign-extended, so a stored 0xFFFF becomes -1 before the validity check.
        int index = static_cast<int16_t>(get_u16(p + 1));
        if (!registry_valid_index(index)) return false;
        const RegistryEntry& entry = registry_entry(index);
        if (entry.name == nullptr || entry.library != nullptr) return false;
        record.text = entry.name;
        record.size = 3;
        return true;
    }
    if (p[0] == kZacTagText) {
        if (left < 5) return false;
        uint32_t length = get_u32(p + 1);
        // Compared against left - 5 instead of adding to the length, so a huge length cannot
        // overflow. For example, left 8 allows a length of at most 3.
        if (length > left - 5) return false;
        record.text = plain.substr(at + 5, length);
        record.size = 5 + static_cast<size_t>(length);
        return true;
    }
    return false;
}

}  // namespace

// Byte 3 is the reserved byte and is skipped.
bool parse_zac_header(std::string_view plain, ZacHeader& header) {
    if (plain.size() < kZacHeaderSize) return false;
    header.major = static_cast<uint8_t>(plain[0]);
    header.minor = static_cast<uint8_t>(plain[1]);
    header.release = static_cast<uint8_t>(plain[2]);
    header.platform = static_cast<uint8_t>(plain[4]);
    header.format = static_cast<uint8_t>(plain[5]);
    return true;
}

bool zac_header_is_current(const ZacHeader& h) {
    // Older files are rebuilt; newer ones are only warned about when loaded.
    if (h.major != kVersionMajor) return h.major > kVersionMajor && h.format == kZacFormatMarker;
    // Under the same major, a differing minor counts only when it is newer, for example our minor
    // 3 against a file minor 4 with marker 2.
    if (h.minor != kVersionMinor) return h.minor > kVersionMinor && h.format == kZacFormatMarker;
    return h.release >= kVersionRelease && h.format == kZacFormatMarker;
}

// The checks run in order and the first hit wins, so a file from another platform gets warning 2
// even when it is also newer.
const char* zac_version_warning(const ZacHeader& h) {
    if (h.platform != kZacPlatformPocketPc) return "2. This program was built on a different platform, it might not work properly!";
    if (h.major == kVersionMajor && h.minor == kVersionMinor && h.release > kVersionRelease)
        return "3. The version of this runtime is older, the program might not work properly!";
    if (h.major == kVersionMajor && h.minor > kVersionMinor)
        return "4. The version of this runtime is older, the program might not work properly!";
    if (h.major > kVersionMajor) return "5. The version of this runtime is older, the program might not work properly!";
    return nullptr;
}

// Walks the records exactly as decode_zac does but builds nothing; a file holding only a header is
// valid.
bool zac_records_valid(std::string_view plain) {
    if (plain.size() < kZacHeaderSize) return false;
    Record record;
    for (size_t at = kZacHeaderSize; at < plain.size(); at += record.size)
        if (!read_record(plain, at, record)) return false;
    return true;
}

bool decode_zac(std::string_view plain, CompileHeap& heap, TokenList& tokens, const char* file,
                const ZacProgress& progress) {
    if (plain.size() < kZacHeaderSize) return false;
    Record record;
    const long total = static_cast<long>(plain.size());
    // Records are appended one at a time, so on damage the list keeps the tokens read before it.
    for (size_t at = kZacHeaderSize; at < plain.size(); at += record.size) {
        if (!read_record(plain, at, record)) return false;
        add_token(heap, tokens, record.text, file, 0, 0);
        // Progress reports each record's start offset against the total byte count, not a token
        // count.
        if (progress) progress(nullptr, static_cast<long>(at), total);
    }
    return true;
}

bool read_zac_file(const std::string& path, std::string& plain) {
    if (!source_file_exists(path)) return false;
    // Unscrambles with the current key only; the header and records are not checked here.
    if (!read_whole_file(resolve_path(path), plain)) return false;
    zac_unscramble(plain, zac_key());
    return true;
}

}  // namespace zal
