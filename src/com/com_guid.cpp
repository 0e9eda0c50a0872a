/*
 * Converts GUIDs to and from the 38-character brace text. guid_text prints every field in
 * uppercase hex. One template parser serves both narrow and UTF-16 views: it checks the length,
 * the braces and the dash positions first, then reads each field's hex digits into a zeroed GUID.
 */
#include "com/com_guid.h"

#include <cstdio>

namespace zal::com {

std::string guid_text(const GUID& g) {
    char buf[40];
    // The 40-byte buffer holds the 38 characters plus the terminator; data4's first two bytes form
    // the fourth group and its last six the fifth.
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", unsigned(g.data1),
                  unsigned(g.data2), unsigned(g.data3), g.data4[0], g.data4[1], g.data4[2], g.data4[3],
                  g.data4[4], g.data4[5], g.data4[6], g.data4[7]);
    return buf;
}

namespace {

int hex_digit(char16_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

template <typename Ch>
std::optional<GUID> parse(std::basic_string_view<Ch> t) {
    if (t.size() != 38 || t[0] != '{' || t[37] != '}') return std::nullopt;
    for (size_t dash : {9, 14, 19, 24})
        if (t[dash] != '-') return std::nullopt;
    auto hex = [&](size_t from, size_t digits, uint64_t& out) {
        out = 0;
        for (size_t i = from; i < from + digits; ++i) {
            // Casting to char16_t lets one hex_digit serve both character types; any non-hex digit
            // refuses the whole text.
            int d = hex_digit(static_cast<char16_t>(t[i]));
            if (d < 0) return false;
            out = out * 16 + unsigned(d);
        }
        return true;
    };
    GUID g{};
    uint64_t v;
    if (!hex(1, 8, v)) return std::nullopt;
    g.data1 = uint32_t(v);
    if (!hex(10, 4, v)) return std::nullopt;
    g.data2 = uint16_t(v);
    if (!hex(15, 4, v)) return std::nullopt;
    g.data3 = uint16_t(v);
    // The start of each data4 byte, two digits apiece, stepping over the dash at 24.
    static const size_t kBytes[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
        if (!hex(kBytes[i], 2, v)) return std::nullopt;
        g.data4[i] = uint8_t(v);
    }
    return g;
}

}  // namespace

std::optional<GUID> parse_guid(std::string_view text) { return parse(text); }
std::optional<GUID> parse_guid(std::u16string_view text) { return parse(text); }

}  // namespace zal::com
