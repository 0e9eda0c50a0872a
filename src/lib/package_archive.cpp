/*
 * Reads, edits and writes package archives held in memory as a directory string and a data string.
 * walk_directory is the single loop over directory records: parse_package uses it to check a file,
 * and listing, lookup, adding and deleting use it for offsets and record positions. Adding appends
 * a record and its bytes at the end; deleting cuts both out and moves later offsets down. Both
 * rewrite the length field at the front of the directory and set the changed mark. Scrambling is a
 * separate byte-wise step applied before parsing and after serializing.
 */
#include "lib/package_archive.h"

#include "platform/text.h"

namespace zal {

namespace {

constexpr std::string_view kMagic = "PKG";
constexpr size_t kLengthField = 4;

// Little-endian: the bytes 10 00 00 00 (hex) read as 16. The caller must make sure at + 4 lies
// within bytes.
uint32_t read_u32(std::string_view bytes, size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}

// Overwrites four bytes that already exist; append_u32 grows the string first so the write lands
// on the new bytes.
void write_u32(std::string& bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

void append_u32(std::string& bytes, uint32_t v) {
    bytes.append(4, '\0');
    write_u32(bytes, bytes.size() - 4, v);
}

// Calls visit(name, offset, record start, record bytes) for each record of
// the directory block, in order, while visit answers true. False when the
// block is damaged (a record cut short, a bad name, offsets not ascending
// or past the data, too many records).
template <typename Visit>
bool walk_directory(std::string_view directory, size_t data_length, Visit visit) {
    // Records begin after the four-byte length field.
    size_t at = kLengthField;
    uint32_t previous = 0;
    size_t count = 0;
    while (at < directory.size()) {
        size_t mark = directory.find('\x01', at);
        // The name runs up to the first 0x01, and the four offset bytes after it must fit inside
        // the block.
        if (mark == std::string_view::npos || mark + 1 + 4 > directory.size()) return false;
        std::string_view name = directory.substr(at, mark - at);
        if (!valid_entry_name(name)) return false;
        uint32_t offset = read_u32(directory, mark + 1);
        // An offset equal to the data length is allowed; it gives an empty entry at the end.
        if (offset < previous || offset > data_length) return false;
        if (++count > kMaxPackageEntries) return false;
        size_t record_bytes = mark + 1 + 4 - at;
        // Stopping early because visit answered false is not damage, so the result is still true.
        if (!visit(name, offset, at, record_bytes)) return true;
        previous = offset;
        at += record_bytes;
    }
    return true;
}

bool directory_whole(std::string_view directory, size_t data_length) {
    return walk_directory(directory, data_length, [](std::string_view, uint32_t, size_t, size_t) { return true; });
}

std::string scrambled(std::string_view in, std::string_view password, int sign) {
    std::string out(in);
    if (password.empty()) return out;
    // The key stream is the password followed by one zero byte. With password "ab" the keys are a,
    // b, 0, a, b, 0 ..., so every third byte stays unchanged.
    size_t period = password.size() + 1;
    for (size_t i = 0, k = 0; i < out.size(); ++i) {
        unsigned char key = k < password.size() ? static_cast<unsigned char>(password[k]) : 0;
        // The char cast wraps mod 256, so adding with sign +1 undoes subtracting with -1.
        out[i] = static_cast<char>(static_cast<unsigned char>(out[i]) + sign * key);
        if (++k == period) k = 0;
    }
    return out;
}

}  // namespace

PackageArchive empty_package() {
    PackageArchive p;
    // The directory of an empty archive holds only its own length, 4.
    append_u32(p.directory, kLengthField);
    return p;
}

std::string scramble_package(std::string_view plain, std::string_view password) {
    return scrambled(plain, password, -1);
}

std::string unscramble_package(std::string_view stored, std::string_view password) {
    return scrambled(stored, password, +1);
}

std::optional<PackageArchive> parse_package(std::string_view plain) {
    if (plain.size() < kMagic.size() + kLengthField || plain.substr(0, kMagic.size()) != kMagic) return std::nullopt;
    uint32_t d = read_u32(plain, kMagic.size());
    // D counts its own four bytes, so it is at least 4, and the directory may not run past the end
    // of the file.
    if (d < kLengthField || d > plain.size() - kMagic.size()) return std::nullopt;
    std::string_view directory = plain.substr(kMagic.size(), d);
    std::string_view data = plain.substr(kMagic.size() + d);
    // Offsets are 32-bit, so a data block larger than UINT32_MAX is refused.
    if (data.size() > UINT32_MAX || !directory_whole(directory, data.size())) return std::nullopt;
    PackageArchive p;
    p.directory = std::string(directory);
    p.data = std::string(data);
    return p;
}

std::string serialize_package(const PackageArchive& p) {
    std::string out;
    out.reserve(kMagic.size() + p.directory.size() + p.data.size());
    out += kMagic;
    out += p.directory;
    out += p.data;
    return out;
}

std::vector<PackageEntry> package_entries(const PackageArchive& p) {
    std::vector<PackageEntry> entries;
    walk_directory(p.directory, p.data.size(), [&](std::string_view name, uint32_t offset, size_t at, size_t bytes) {
        // An entry's size is the distance to the next offset, and the last entry runs to the end
        // of the data. For example, offsets 0 and 10 with 25 data bytes give sizes 10 and 15.
        if (!entries.empty()) entries.back().size = offset - entries.back().offset;
        entries.push_back({std::string(name), offset, 0, at, bytes});
        return true;
    });
    if (!entries.empty()) entries.back().size = static_cast<uint32_t>(p.data.size() - entries.back().offset);
    return entries;
}

std::optional<PackageEntry> find_package_entry(const PackageArchive& p, std::string_view name) {
    std::optional<PackageEntry> found;
    walk_directory(p.directory, p.data.size(), [&](std::string_view n, uint32_t offset, size_t at, size_t bytes) {
        // After a match the next record ends it and the walk stops. A match in the last record
        // keeps the size that runs to the data end. The first record with a byte-exact equal name
        // wins.
        if (found) {
            found->size = offset - found->offset;   // the next entry ends it
            return false;
        }
        if (n == name) found = PackageEntry{std::string(n), offset, static_cast<uint32_t>(p.data.size() - offset), at, bytes};
        return true;
    });
    return found;
}

std::string_view package_entry_bytes(const PackageArchive& p, const PackageEntry& e) {
    return std::string_view(p.data).substr(e.offset, e.size);
}

bool valid_entry_name(std::string_view name) {
    if (name.empty() || name.find('\0') != std::string_view::npos || name.find('\x01') != std::string_view::npos)
        return false;
    // Any name whose second character is ':' is refused, such as "c:x".
    if (name[0] == '\\' || name[0] == '/' || (name.size() >= 2 && name[1] == ':')) return false;
    size_t start = 0;
    for (;;) {
        // Parts are split at both separators. A part that is exactly ".." is refused, as in
        // "a/../b", while "a..b" passes.
        size_t end = name.find_first_of("\\/", start);
        if (name.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start) == "..")
            return false;
        if (end == std::string_view::npos) return true;
        start = end + 1;
    }
}

std::string entry_name_of(std::string_view name) { return lower_ascii(name); }

bool add_package_entry(PackageArchive& p, std::string_view name, std::string_view bytes) {
    if (!valid_entry_name(name)) return false;
    size_t count = 0;
    // The replaced entry is not counted, so replacing an entry in a full archive still fits.
    walk_directory(p.directory, p.data.size(), [&](std::string_view, uint32_t, size_t, size_t) { return ++count, true; });
    std::optional<PackageEntry> existing = find_package_entry(p, name);
    if (existing) --count;
    // Both limits are checked before anything changes, so a refusal leaves p untouched.
    size_t data_after = p.data.size() - (existing ? existing->size : 0) + bytes.size();
    if (count >= kMaxPackageEntries || data_after > UINT32_MAX) return false;
    // Replacing deletes first, so the new record goes last and its offset is the data size after
    // the removal.
    if (existing) delete_package_entry(p, name);
    p.directory += name;
    p.directory += '\x01';
    append_u32(p.directory, static_cast<uint32_t>(p.data.size()));
    // Keeps D equal to the directory size, so serialize_package writes a file that parse_package
    // accepts.
    write_u32(p.directory, 0, static_cast<uint32_t>(p.directory.size()));
    p.data += bytes;
    p.changed = true;
    return true;
}

bool delete_package_entry(PackageArchive& p, std::string_view name) {
    std::optional<PackageEntry> e = find_package_entry(p, name);
    if (!e) return false;
    p.directory.erase(e->directory_at, e->record_bytes);
    write_u32(p.directory, 0, static_cast<uint32_t>(p.directory.size()));
    // The offset fields behind the removed contents move down by its size.
    std::vector<size_t> fields;
    walk_directory(p.directory, p.data.size(), [&](std::string_view, uint32_t offset, size_t at, size_t bytes) {
        // at + bytes - 4 is where the record's offset field starts, in its last four bytes.
        if (offset > e->offset) fields.push_back(at + bytes - 4);
        return true;
    });
    for (size_t field : fields) write_u32(p.directory, field, read_u32(p.directory, field) - e->size);
    // The data is erased only after the offsets are fixed; the walk above still checked them
    // against the old data size.
    p.data.erase(e->offset, e->size);
    p.changed = true;
    return true;
}

}  // namespace zal
