// The package format: layout, scrambling, adding and deleting entries, and
// damaged or hostile files, which are refused without reading outside them.
#include <gtest/gtest.h>

#include <random>

#include "lib/package_archive.h"

namespace zal {
namespace {

// Writes v as four bytes, low byte first, the byte order of the format's 32-bit fields.
std::string u32(uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

// "PKG" + length field + records + data, the length field computed.
std::string package_bytes(const std::string& records, const std::string& data) {
    // The length field counts its own 4 bytes plus the records, so it measures from the field to
    // the start of the data.
    return "PKG" + u32(static_cast<uint32_t>(4 + records.size())) + records + data;
}

// A record is the name, a 0x01 mark, then the 32-bit offset of the entry's data within the data
// area. No size is stored. In the layout test, b at offset 5 is empty and c.bin at 5 runs to the
// data's end, which fits a size taken from the next entry's offset.
std::string record(const std::string& name, uint32_t offset) { return name + '\x01' + u32(offset); }

std::vector<std::pair<std::string, std::string>> contents_of(const PackageArchive& p) {
    std::vector<std::pair<std::string, std::string>> out;
    // Copies each entry's bytes into an owned string, in directory order, so results can be
    // compared after the archive changes.
    for (const PackageEntry& e : package_entries(p)) out.emplace_back(e.name, std::string(package_entry_bytes(p, e)));
    return out;
}

using Contents = std::vector<std::pair<std::string, std::string>>;

TEST(PackageArchive, EmptyPackageIsTheMagicAndTheLengthFour) {
    // An archive with no entries is the magic followed by the length 4, which counts only the
    // length field itself, and those 7 bytes parse back with no entries.
    EXPECT_EQ(serialize_package(empty_package()), std::string("PKG\x04\0\0\0", 7));
    std::optional<PackageArchive> p = parse_package(std::string("PKG\x04\0\0\0", 7));
    ASSERT_TRUE(p);
    EXPECT_TRUE(package_entries(*p).empty());
}

TEST(PackageArchive, LayoutOfAddedEntries) {
    PackageArchive p = empty_package();
    ASSERT_TRUE(add_package_entry(p, "a.txt", "hello"));
    ASSERT_TRUE(add_package_entry(p, "b", ""));
    ASSERT_TRUE(add_package_entry(p, "c.bin", std::string("\0\x01", 2)));
    // Every successful add sets changed. The data area is the entries' bytes joined, 7 in all,
    // with the embedded zero byte kept.
    EXPECT_TRUE(p.changed);
    EXPECT_EQ(serialize_package(p),
              package_bytes(record("a.txt", 0) + record("b", 5) + record("c.bin", 5), std::string("hello\0\x01", 7)));
    EXPECT_EQ(contents_of(p), (Contents{{"a.txt", "hello"}, {"b", ""}, {"c.bin", std::string("\0\x01", 2)}}));
}

TEST(PackageArchive, ReplacingMovesTheEntryToTheEnd) {
    PackageArchive p = empty_package();
    add_package_entry(p, "one", "111");
    add_package_entry(p, "two", "22");
    add_package_entry(p, "one", "new one");
    // Adding an existing name drops the old entry and appends the new one, so "one" now follows
    // "two".
    EXPECT_EQ(contents_of(p), (Contents{{"two", "22"}, {"one", "new one"}}));
}

TEST(PackageArchive, DeletingKeepsTheOtherContents) {
    // Each victim is deleted from a fresh archive: the first, a middle, the last and an empty
    // entry. For "absent", the delete must return false.
    for (const char* victim : {"first", "middle", "last", "empty", "absent"}) {
        SCOPED_TRACE(victim);
        PackageArchive p = empty_package();
        add_package_entry(p, "first", "AAAA");
        add_package_entry(p, "empty", "");
        add_package_entry(p, "middle", "BB");
        add_package_entry(p, "last", "CCCCCC");
        Contents expected = contents_of(p);
        // Clearing changed first makes it reflect only the delete, which marks it just when an
        // entry was found.
        p.changed = false;
        bool found = delete_package_entry(p, victim);
        EXPECT_EQ(found, std::string(victim) != "absent");
        EXPECT_EQ(p.changed, found);
        std::erase_if(expected, [&](const auto& e) { return e.first == victim; });
        EXPECT_EQ(contents_of(p), expected);
        // What is saved reads back the same.
        std::optional<PackageArchive> again = parse_package(serialize_package(p));
        ASSERT_TRUE(again);
        EXPECT_EQ(contents_of(*again), expected);
    }
}

TEST(PackageArchive, ScramblingSubtractsThePasswordAndAZeroByte) {
    // Key stream "ab\0ab\0...".
    EXPECT_EQ(scramble_package(std::string("\x61\x62\x63\x61\x00\x05", 6), "ab"), std::string("\x00\x00\x63\x00\x9e\x05", 6));
    EXPECT_EQ(scramble_package("PKG", ""), "PKG");
    // Six hundred varied bytes run the key stream round many times. The round trip must restore
    // them, and a password that differs in one letter must not.
    std::string all(600, '\0');
    for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<char>(i * 7);
    EXPECT_EQ(unscramble_package(scramble_package(all, "secret"), "secret"), all);
    EXPECT_NE(unscramble_package(scramble_package(all, "secret"), "secreT"), all);
}

TEST(PackageArchive, EntryNamesThatLeaveTheirFolderAreRefused) {
    struct Case {
        const char* name;
        bool valid;
    } cases[] = {
        {"readme.txt", true}, {"data\\level1.dat", true}, {"a..b", true}, {"..x", true}, {".", true},
        {"", false}, {"..", false}, {"..\\x", false}, {"../x", false}, {"a\\..\\..\\x", false},
        {"a/..", false}, {"\\system\\x", false}, {"/etc/passwd", false}, {"c:x", false},
        {"bad\x01name", false},
    };
    // Each name is checked three ways: directly, when adding, and when parsing a file that
    // contains it.
    for (const Case& c : cases) {
        EXPECT_EQ(valid_entry_name(c.name), c.valid) << c.name;
        PackageArchive p = empty_package();
        EXPECT_EQ(add_package_entry(p, c.name, "x"), c.valid) << c.name;
        EXPECT_EQ(package_entries(p).size(), c.valid ? 1u : 0u) << c.name;
        // The empty name is left out of the parse check here.
        if (*c.name) {
            EXPECT_EQ(parse_package(package_bytes(record(c.name, 0), "x")).has_value(), c.valid) << c.name;
        }
    }
}

TEST(PackageArchive, DamagedFilesAreRefused) {
    struct Case {
        const char* label;
        std::string bytes;
    } cases[] = {
        {"empty file", ""},
        {"magic only", "PKG"},
        {"cut length field", std::string("PKG\x04\0\0", 6)},
        {"wrong magic", std::string("PKX\x04\0\0\0", 7)},
        {"length below its own field", std::string("PKG\x03\0\0\0", 7)},
        {"length zero", std::string("PKG\0\0\0\0", 7)},
        {"length past the end", "PKG" + u32(20) + record("a", 0)},
        {"length near 2^32", "PKG" + u32(0xFFFFFFFFu) + record("a", 0)},
        {"record without its mark", "PKG" + u32(4 + 3) + "abc"},
        {"offset field cut", "PKG" + u32(4 + 4) + "a\x01\0\0"},
        {"mark then nothing", "PKG" + u32(4 + 2) + "a\x01"},
        {"empty name", package_bytes(record("", 0), "x")},
        {"offset past the data", package_bytes(record("a", 2), "x")},
        {"offset near 2^32", package_bytes(record("a", 0xFFFFFFF0u), "xyz")},
        {"offsets descending", package_bytes(record("a", 2) + record("b", 1), "xyz")},
        {"zero byte in a name", package_bytes(record(std::string("a\0b", 3), 0), "x")},
    };
    // Every case must be refused. They cover cut headers, a wrong magic, length fields below 4,
    // past the end or close to 2^32, records cut before the mark or the offset, an empty name,
    // offsets past the data or descending, and a zero byte in a name.
    for (const Case& c : cases) EXPECT_FALSE(parse_package(c.bytes).has_value()) << c.label;

    std::string records;
    // One record more than kMaxPackageEntries, all at offset 0 over empty data, must be refused.
    for (size_t i = 0; i <= kMaxPackageEntries; ++i) records += record("e" + std::to_string(i), 0);
    EXPECT_FALSE(parse_package(package_bytes(records, "")).has_value()) << "too many entries";
}

// Every cut of a good file, and random damage to it, is either refused or
// gives entries that lie inside the data that was read.
TEST(PackageArchive, CutAndCorruptedFilesNeverReadOutside) {
    PackageArchive p = empty_package();
    add_package_entry(p, "alpha.txt", "first contents");
    add_package_entry(p, "b", "");
    add_package_entry(p, "gamma\\delta.bin", std::string(300, 'g'));
    const std::string good = serialize_package(p);
    // Checks any accepted result. The bound is summed in size_t so that offset plus size cannot
    // wrap at 32 bits, and the entries together must not exceed the data.
    auto check = [](std::string_view bytes) {
        std::optional<PackageArchive> q = parse_package(bytes);
        if (!q) return;
        size_t total = 0;
        for (const PackageEntry& e : package_entries(*q)) {
            ASSERT_LE(size_t{e.offset} + e.size, q->data.size());
            total += package_entry_bytes(*q, e).size();
        }
        EXPECT_LE(total, q->data.size());
    };
    // Every prefix is checked, from empty up to one byte short of the whole file.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        std::string part = good.substr(0, cut);   // its own buffer: ASan sees any read past it
        check(part);
    }
    // The fixed seed makes the damage the same on every run. Each round changes 1 to 4 bytes,
    // cycling with round % 4.
    std::mt19937 rng(12345);
    for (int round = 0; round < 3000; ++round) {
        std::string damaged = good;
        for (int flips = 1 + round % 4; flips > 0; --flips) {
            size_t at = rng() % std::min<size_t>(damaged.size(), 80);   // the directory and its neighbourhood
            damaged[at] = static_cast<char>(rng());
        }
        check(damaged);
    }
}

// An archive of exactly kMaxPackageEntries entries parses. Adding a new name is then refused, but
// replacing the existing "e5" is allowed because the count does not grow.
TEST(PackageArchive, FullArchivesRefuseMoreEntries) {
    std::string records;
    for (size_t i = 0; i < kMaxPackageEntries; ++i) records += record("e" + std::to_string(i), 0);
    std::optional<PackageArchive> p = parse_package(package_bytes(records, ""));
    ASSERT_TRUE(p);
    EXPECT_FALSE(add_package_entry(*p, "one more", "x"));
    EXPECT_TRUE(add_package_entry(*p, "e5", "replacing is fine"));
    EXPECT_EQ(package_entries(*p).size(), kMaxPackageEntries);
}

}  // namespace
}  // namespace zal
