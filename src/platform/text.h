// 8-bit text is Windows-1252; wide text is UTF-16 in char16_t. Linux APIs
// get UTF-8.
#pragma once
#include <string>
#include <string_view>

namespace zal {

char16_t cp1252_to_unicode(unsigned char c);
// Byte for a UTF-16 unit; '?' when the code page has none.
unsigned char unicode_to_cp1252(char16_t u);

std::u16string narrow_to_wide(std::string_view narrow);
std::string wide_to_narrow(std::u16string_view wide);
// Malformed UTF-8 and unpaired surrogates become U+FFFD; characters the
// code page lacks become '?'.
std::string narrow_to_utf8(std::string_view narrow);
std::string utf8_to_narrow(std::string_view utf8);
std::string wide_to_utf8(std::u16string_view wide);
std::u16string utf8_to_wide(std::string_view utf8);
size_t wide_length(const char16_t* text);

// ASCII-only upper/lower case of code page text (names, keywords).
std::string upper_ascii(std::string_view s);
std::string lower_ascii(std::string_view s);

}  // namespace zal
