#include "host/carrier_marker.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/file_io.h"

namespace zal {

const std::string& carrier_marker() {
    // Each byte is stored as its complement; a volatile key keeps the
    // compiler from folding the decoded text into the binary.
    static const unsigned char encoded[kCarrierMarkerLength] = {
        0xA5, 0xBE, 0xBC, 0xBB, 0xBE, 0xAB, 0xBE, 0xAC, 0xAB, 0xBE, 0xAD, 0xAB};
    static const std::string marker = [] {
        volatile unsigned char key = 0xFF;
        std::string s(kCarrierMarkerLength, '\0');
        for (size_t i = 0; i < kCarrierMarkerLength; ++i) s[i] = static_cast<char>(encoded[i] ^ key);
        return s;
    }();
    return marker;
}

namespace {

// Where an ELF64 little-endian file's own contents end (its section header
// table comes last), or -1 when the file is no such file.
long long elf_end(std::FILE* f) {
    unsigned char header[64];
    if (std::fread(header, 1, sizeof header, f) != sizeof header) return -1;
    if (std::memcmp(header, "\x7f" "ELF", 4) != 0 || header[4] != 2 || header[5] != 1) return -1;
    uint64_t table = 0;
    uint16_t entry_size = 0, entries = 0;
    std::memcpy(&table, header + 0x28, 8);
    std::memcpy(&entry_size, header + 0x3A, 2);
    std::memcpy(&entries, header + 0x3C, 2);
    if (table == 0 || table > (uint64_t(1) << 40)) return -1;
    return static_cast<long long>(table + uint64_t(entry_size) * entries);
}

}  // namespace

long long find_carrier_marker(const std::string& executable) {
    std::FILE* f = std::fopen(executable.c_str(), "rb");
    if (!f) return -1;
    long long end = elf_end(f);
    long long size = -1;
    if (end >= 0 && std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    bool found_at_end = false;
    if (end >= 0 && size > end && std::fseek(f, end, SEEK_SET) == 0) {
        char bytes[kCarrierMarkerLength];
        found_at_end = std::fread(bytes, 1, sizeof bytes, f) == sizeof bytes &&
                       std::memcmp(bytes, carrier_marker().data(), sizeof bytes) == 0;
    }
    std::fclose(f);
    if (found_at_end) return end;
    if (end >= 0 && size == end) return -1;   // the runtime alone
    return find_in_file(executable, carrier_marker());
}

}  // namespace zal
