// The compiled program format: the linked postfix token list stored as
// records behind a six-byte header, the whole scrambled with a key text.
// The same bytes sit behind the carrier marker of a stand-alone executable.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include "compiler/compile_heap.h"
#include "compiler/token.h"

namespace zal {

constexpr size_t kZacHeaderSize = 6;
constexpr uint8_t kZacReserved = 2;      // byte 3, ignored by readers
constexpr uint8_t kZacFormatMarker = 2;  // byte 5
constexpr uint8_t kZacPlatformPocketPc = 1;
constexpr uint8_t kZacPlatformPc = 0;
constexpr uint8_t kZacTagIndex = 3;      // signed 16-bit registry index
constexpr uint8_t kZacTagText = 4;       // u32 length, then the bytes

struct ZacHeader {
    uint8_t major = 0;
    uint8_t minor = 0;
    uint8_t release = 0;
    uint8_t platform = 0;
    uint8_t format = 0;
};

// Progress display: text (or null), position, total.
using ZacProgress = std::function<void(const char*, long, long)>;

// The key text of the scrambling: ZAL_ZAC_KEY when set and not empty, else
// the built-in default. Files written with one key read only with the same.
std::string zac_key();
// The key stream repeats the key's bytes followed by one zero byte.
// Storing subtracts it bytewise, reading adds it back.
void zac_scramble(std::string& bytes, std::string_view key);
void zac_unscramble(std::string& bytes, std::string_view key);

// Registry index a token is stored as, or -1 when it is stored as text.
int zac_registry_index(const Token& token);

// The scrambled bytes of a program: header, then one record per token.
std::string encode_zac(const TokenList& tokens, bool target_pc, std::string_view key,
                       const ZacProgress& progress = nullptr);

// Header of unscrambled bytes; false when there are fewer than six.
bool parse_zac_header(std::string_view plain, ZacHeader& header);
// Same major and minor with a release not newer than ours, older minor or
// older major, and format marker 2.
bool zac_header_is_current(const ZacHeader& header);
// True when every record after the header is whole and names a valid
// registry entry (what a load would accept).
bool zac_records_valid(std::string_view plain);
// The first warning the header calls for, or null.
const char* zac_version_warning(const ZacHeader& header);

// Appends the tokens of unscrambled bytes to the list (file: the token's
// file name, line and column 0). False, with the list left as the records
// before the damage, when a record is cut short, has an unknown tag or an
// index outside the registry.
bool decode_zac(std::string_view plain, CompileHeap& heap, TokenList& tokens, const char* file,
                const ZacProgress& progress = nullptr);

// File level (ZAL paths). Writing replaces the file atomically; false when
// it could not be written.
bool write_zac_file(const std::string& path, const TokenList& tokens, bool target_pc,
                    const ZacProgress& progress = nullptr);
// Reads and unscrambles a whole file; false when it cannot be read.
bool read_zac_file(const std::string& path, std::string& plain);

// The compiled file of a source path: its extension replaced by ".zac"
// ("game.zal" gives "game.zac", "prog" gives "prog.zac").
std::string compiled_file_name(const std::string& source_path, const char* extension = "zac");

}  // namespace zal
