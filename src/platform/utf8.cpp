// UTF-8 for the Linux side: file names, titles, terminal output.
// Malformed input becomes U+FFFD; unpaired surrogates too.
#include "platform/text.h"

namespace zal {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Writes the shortest UTF-8 form; callers pass only code points up to 0x10FFFF, so four bytes
// suffice. For example, U+00E9 gives 0xC3 0xA9.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one code point at s[i], advancing i past it.
char32_t next_code_point(std::string_view s, size_t& i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    // The caller must ensure i < s.size(); each loop in this file checks that first.
    unsigned char lead = byte(i++);
    if (lead < 0x80) return lead;
    int extra;
    char32_t c;
    char32_t min;
    // The lead byte fixes how many continuation bytes follow and the smallest value that length
    // may encode; a stray continuation byte or a lead above 0xF7 falls to the replacement.
    if ((lead & 0xE0) == 0xC0) extra = 1, c = lead & 0x1F, min = 0x80;
    else if ((lead & 0xF0) == 0xE0) extra = 2, c = lead & 0x0F, min = 0x800;
    else if ((lead & 0xF8) == 0xF0) extra = 3, c = lead & 0x07, min = 0x10000;
    else return kReplacement;
    for (int k = 0; k < extra; ++k) {
        // A truncated or broken sequence yields one U+FFFD and leaves i at the offending byte, so
        // that byte is decoded afresh on the next call.
        if (i >= s.size() || (byte(i) & 0xC0) != 0x80) return kReplacement;
        c = c << 6 | (byte(i++) & 0x3F);
    }
    // Rejects overlong forms (0xC0 0x80 decodes to 0, below min 0x80), values past Unicode's
    // range, and encoded surrogates.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return kReplacement;
    return c;
}

}  // namespace

std::string wide_to_utf8(std::u16string_view wide) {
    std::string out;
    out.reserve(wide.size());
    for (size_t i = 0; i < wide.size(); ++i) {
        char32_t c = wide[i];
        // A high surrogate followed by a low one combines into one code point: D83D DE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (wide[++i] - 0xDC00);
        else if (c >= 0xD800 && c <= 0xDFFF)
            c = kReplacement;
        append_utf8(out, c);
    }
    return out;
}

std::u16string utf8_to_wide(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        char32_t c = next_code_point(utf8, i);
        // Code points above the BMP split into a surrogate pair, the reverse of the combining in
        // wide_to_utf8.
        if (c >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

std::string narrow_to_utf8(std::string_view narrow) {
    std::string out;
    out.reserve(narrow.size());
    for (char ch : narrow) append_utf8(out, cp1252_to_unicode(static_cast<unsigned char>(ch)));
    return out;
}

std::string utf8_to_narrow(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        char32_t c = next_code_point(utf8, i);
        // Code points outside the BMP have no code page byte and become '?'.
        out += static_cast<char>(c > 0xFFFF ? '?' : unicode_to_cp1252(static_cast<char16_t>(c)));
    }
    return out;
}

}  // namespace zal
