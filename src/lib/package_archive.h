// Package archives: one file holding a flat collection of named entries.
//
// Layout (before scrambling; numbers are unsigned 32-bit little-endian):
//   "PKG", D (directory length counting this field), the directory
//   entries (name, byte 0x01, offset of the contents in the data block),
//   then the data block: the contents of every entry in directory order.
// Scrambling subtracts the key stream (the password's bytes and one zero
// byte, repeated) from every byte; an empty password leaves the bytes as
// they are.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zal {

constexpr size_t kMaxPackageEntries = 15999;

struct PackageEntry {
    std::string name;
    uint32_t offset = 0;      // in the data block
    uint32_t size = 0;
    size_t directory_at = 0;  // where its record starts in the directory block
    size_t record_bytes = 0;  // name, 0x01 and the offset field
};

struct PackageArchive {
    std::string path;         // as the program gave it
    std::string password;
    std::string directory;    // starts with the length field
    std::string data;
    bool changed = false;
};

// An empty archive: the directory is the length field 4.
PackageArchive empty_package();

std::string scramble_package(std::string_view plain, std::string_view password);
std::string unscramble_package(std::string_view stored, std::string_view password);

// Reads an unscrambled file. Refused (nullopt) unless it starts with "PKG"
// and its directory is whole: every record inside the directory block,
// names without 0x01 or zero bytes and without a way out of the folder
// they are extracted to, offsets ascending and inside the data block, at
// most kMaxPackageEntries entries.
std::optional<PackageArchive> parse_package(std::string_view plain);
// "PKG", directory and data, unscrambled.
std::string serialize_package(const PackageArchive& p);

// The entries in directory order (the directory has been checked).
std::vector<PackageEntry> package_entries(const PackageArchive& p);
std::optional<PackageEntry> find_package_entry(const PackageArchive& p, std::string_view name);
std::string_view package_entry_bytes(const PackageArchive& p, const PackageEntry& e);

// A name an entry may have: not empty, no zero or 0x01 byte, not absolute
// ('\', '/' or a drive letter first) and no ".." part.
bool valid_entry_name(std::string_view name);
// Lower case of entry names (ASCII letters).
std::string entry_name_of(std::string_view name);

// Adds (replacing an entry of the same name, which moves to the end).
// False when the name is not valid, the archive is full, or its data
// would not fit in 32-bit offsets.
bool add_package_entry(PackageArchive& p, std::string_view name, std::string_view bytes);
bool delete_package_entry(PackageArchive& p, std::string_view name);

}  // namespace zal
