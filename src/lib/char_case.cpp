/*
 * Maps wide units between cases through a table of upper-case ranges, each with the offset to its
 * lower case, and classifies characters. wide_lower adds the offset of the first range that holds
 * the unit. wide_upper subtracts each range's offset in turn and keeps the first result that lands
 * in that range. The wide classes rest on these maps: a unit is upper when lowering changes it,
 * and lower when raising changes it. ASCII classes are tested directly.
 */
#include "lib/char_case.h"

namespace zal {

namespace {

struct CaseRange {
    char16_t upper_first, upper_last;
    int32_t to_lower;   // added to an upper-case unit
    bool alternating;   // upper and lower alternate inside the range
};

// Upper-case ranges; alternating ranges hold pairs (upper, upper + 1).
constexpr CaseRange kRanges[] = {
    {u'A', u'Z', 32, false},
    {0xC0, 0xD6, 32, false},
    {0xD8, 0xDE, 32, false},
    {0x100, 0x12E, 1, true},
    {0x132, 0x136, 1, true},
    {0x139, 0x147, 1, true},
    {0x14A, 0x176, 1, true},
    {0x179, 0x17D, 1, true},
    {0x386, 0x386, 0x26, false},
    {0x388, 0x38A, 0x25, false},
    {0x38C, 0x38C, 0x40, false},
    {0x38E, 0x38F, 0x3F, false},
    {0x391, 0x3A1, 32, false},
    {0x3A3, 0x3AB, 32, false},
    {0x400, 0x40F, 0x50, false},
    {0x410, 0x42F, 32, false},
};

bool in_range(const CaseRange& r, char16_t u) {
    // Alternating ranges accept only even steps from their first unit: 0x100 is upper and lowers
    // to 0x101, while 0x101 itself is not in the range.
    return u >= r.upper_first && u <= r.upper_last && (!r.alternating || (u - r.upper_first) % 2 == 0);
}

bool ascii_in_class(unsigned char c, CharClass k) {
    bool upper = c >= 'A' && c <= 'Z';
    bool lower = c >= 'a' && c <= 'z';
    bool digit = c >= '0' && c <= '9';
    // Space covers ' ' and the bytes 0x09 through 0x0D.
    bool space = c == ' ' || (c >= 0x09 && c <= 0x0D);
    bool cntrl = c < 0x20 || c == 0x7F;
    switch (k) {
    case CharClass::Alnum: return upper || lower || digit;
    case CharClass::Alpha: return upper || lower;
    case CharClass::Cntrl: return cntrl;
    case CharClass::Digit: return digit;
    case CharClass::Lower: return lower;
    case CharClass::Print: return !cntrl;
    // Punctuation is every printable character that is not a letter, a digit or ' ': '!' is in the
    // class, ' ' is not.
    case CharClass::Punct: return !cntrl && !upper && !lower && !digit && c != ' ';
    case CharClass::Space: return space;
    case CharClass::Upper: return upper;
    }
    return false;
}

}  // namespace

char16_t wide_lower(char16_t u) {
    // This pair is handled outside the table; wide_upper holds its inverse.
    if (u == 0x178) return 0xFF;
    for (const CaseRange& r : kRanges)
        if (in_range(r, u)) return static_cast<char16_t>(u + r.to_lower);
    return u;
}

char16_t wide_upper(char16_t u) {
    if (u == 0xFF) return 0x178;
    if (u == 0x3C2) return 0x3A3;   // final sigma
    for (const CaseRange& r : kRanges) {
        // For example, 0x61 minus 32 is 0x41, which lies in the first range, so the result is
        // 0x41; 0x101 minus 1 is 0x100, an even step in its alternating range, so the result is
        // 0x100.
        int32_t up = static_cast<int32_t>(u) - r.to_lower;
        // A small unit minus a large offset goes negative and must not wrap into a range.
        if (up >= 0 && in_range(r, static_cast<char16_t>(up))) return static_cast<char16_t>(up);
    }
    return u;
}

// Bytes of 0x80 and above are in no class, not even Print.
bool narrow_in_class(unsigned char c, CharClass k) { return c < 0x80 && ascii_in_class(c, k); }

bool wide_in_class(char16_t u, CharClass k) {
    if (u < 0x80) return ascii_in_class(static_cast<unsigned char>(u), k);
    bool upper = wide_lower(u) != u;
    // 0xDF counts as lower even though the table gives it no upper case.
    bool lower = wide_upper(u) != u || u == 0xDF;
    bool alpha = upper || lower || u == 0xAA || u == 0xBA;
    bool space = u == 0xA0 || u == 0x85 || (u >= 0x2000 && u <= 0x200A) || u == 0x2028 || u == 0x2029 ||
                 u == 0x3000;
    // Only units 0x80 to 0x9F reach this test below 0xA0, and all of them count as control
    // characters.
    bool cntrl = u <= 0x9F;
    switch (k) {
    // No wide digit is recognised, so Alnum equals Alpha here.
    case CharClass::Alnum: return alpha;
    case CharClass::Alpha: return alpha;
    case CharClass::Cntrl: return cntrl;
    case CharClass::Digit: return false;
    case CharClass::Lower: return lower;
    case CharClass::Print: return !cntrl;
    case CharClass::Punct: return !cntrl && !alpha && !space;
    case CharClass::Space: return space;
    case CharClass::Upper: return upper;
    }
    return false;
}

}  // namespace zal
