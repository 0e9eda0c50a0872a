// The 8-bit code page: bytes 0x80-0x9F have their own characters, the
// five unassigned bytes stand for the control characters of the same
// number, everything else is the byte's own code point.
#include "platform/text.h"

namespace zal {

namespace {

constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

}  // namespace

char16_t cp1252_to_unicode(unsigned char c) {
    return c >= 0x80 && c < 0xA0 ? kHighControls[c - 0x80] : char16_t(c);
}

unsigned char unicode_to_cp1252(char16_t u) {
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return static_cast<unsigned char>(u);
    for (int i = 0; i < 32; ++i)
        if (kHighControls[i] == u) return static_cast<unsigned char>(0x80 + i);
    return '?';
}

std::u16string narrow_to_wide(std::string_view narrow) {
    std::u16string wide(narrow.size(), u'\0');
    for (size_t i = 0; i < narrow.size(); ++i) wide[i] = cp1252_to_unicode(static_cast<unsigned char>(narrow[i]));
    return wide;
}

std::string wide_to_narrow(std::u16string_view wide) {
    std::string narrow(wide.size(), '\0');
    for (size_t i = 0; i < wide.size(); ++i) narrow[i] = static_cast<char>(unicode_to_cp1252(wide[i]));
    return narrow;
}

size_t wide_length(const char16_t* text) {
    size_t n = 0;
    if (text)
        while (text[n]) ++n;
    return n;
}

}  // namespace zal
