// Case and character classes. 8-bit text follows the C locale (ASCII
// letters only, bytes above 127 belong to no class); wide text also knows
// the letters of Latin-1, Latin Extended-A, Greek and Cyrillic.
#pragma once
#include <cstdint>

namespace zal {

inline char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
inline char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
char16_t wide_upper(char16_t u);
char16_t wide_lower(char16_t u);

enum class CharClass { Alnum, Alpha, Cntrl, Digit, Lower, Print, Punct, Space, Upper };

bool narrow_in_class(unsigned char c, CharClass k);
bool wide_in_class(char16_t u, CharClass k);

}  // namespace zal
