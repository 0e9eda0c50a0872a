// The C runtime's text and memory functions as the handheld's system
// library exports them, for 8-bit and UTF-16 text. Each is written here
// rather than forwarded, so that UTF-16 is 16 bits whatever the host's
// wide character is.
#include <cstring>

#include "zalsys/zalsys.h"

namespace zal::sys {

namespace {

// A null text has length 0.
template <typename C>
size_t length(const C* s) {
    size_t n = 0;
    if (s)
        while (s[n]) ++n;
    return n;
}

// If either pointer is null, nothing is written and to is returned. Otherwise the terminator is
// copied too.
template <typename C>
C* copy(C* to, const C* from) {
    if (!to || !from) return to;
    size_t i = 0;
    for (; from[i]; ++i) to[i] = from[i];
    to[i] = 0;
    return to;
}

// As the C runtime: copies at most n units and pads a shorter text with zeros.
template <typename C>
C* copy_n(C* to, const C* from, uint32_t n) {
    if (!to || !from) return to;
    uint32_t i = 0;
    for (; i < n && from[i]; ++i) to[i] = from[i];
    for (; i < n; ++i) to[i] = 0;
    return to;
}

// The end of to is found by length. A null to returns null without writing.
template <typename C>
C* append(C* to, const C* from) {
    if (to) copy(to + length(to), from);
    return to;
}

// Only ASCII A to Z are lowered; for example, 'Q' (0x51) becomes 0x71. Narrow units are masked to
// 8 bits, so bytes above 0x7F fold as unsigned values.
template <typename C>
uint32_t fold(C c) {
    uint32_t u = static_cast<uint32_t>(c);
    if constexpr (sizeof(C) == 1) u &= 0xFF;
    return u >= 'A' && u <= 'Z' ? u + 32 : u;
}

// Answers only -1, 0 or 1. Two nulls compare equal, and a null sorts before any text. Without case
// folding, units are compared as unsigned. The loop stops at the first difference or at a shared
// terminator.
template <typename C, bool IgnoreCase>
int32_t compare(const C* a, const C* b) {
    if (!a || !b) return a == b ? 0 : (a ? 1 : -1);
    for (size_t i = 0;; ++i) {
        uint32_t x = IgnoreCase ? fold(a[i]) : static_cast<uint32_t>(static_cast<std::make_unsigned_t<C>>(a[i]));
        uint32_t y = IgnoreCase ? fold(b[i]) : static_cast<uint32_t>(static_cast<std::make_unsigned_t<C>>(b[i]));
        if (x != y) return x < y ? -1 : 1;
        if (x == 0) return 0;
    }
}

// These thin wrappers fix each template to 8-bit or UTF-16 units. Lengths are narrowed to 32 bits
// to match the handheld's convention.
int32_t wide_length(const char16_t* s) { return static_cast<int32_t>(length(s)); }
int32_t narrow_length(const char* s) { return static_cast<int32_t>(length(s)); }
char16_t* wide_copy(char16_t* to, const char16_t* from) { return copy(to, from); }
char* narrow_copy(char* to, const char* from) { return copy(to, from); }
char16_t* wide_copy_n(char16_t* to, const char16_t* from, uint32_t n) { return copy_n(to, from, n); }
char* narrow_copy_n(char* to, const char* from, uint32_t n) { return copy_n(to, from, n); }
char16_t* wide_append(char16_t* to, const char16_t* from) { return append(to, from); }
char* narrow_append(char* to, const char* from) { return append(to, from); }
int32_t wide_compare(const char16_t* a, const char16_t* b) { return compare<char16_t, false>(a, b); }
int32_t wide_compare_nocase(const char16_t* a, const char16_t* b) { return compare<char16_t, true>(a, b); }
int32_t narrow_compare(const char* a, const char* b) { return compare<char, false>(a, b); }
int32_t narrow_compare_nocase(const char* a, const char* b) { return compare<char, true>(a, b); }

// Built on memmove, so overlapping ranges copy correctly; both memcpy and memmove export this one
// function. A null pointer or zero n writes nothing.
void* memory_copy(void* to, const void* from, uint32_t n) {
    if (to && from && n) std::memmove(to, from, n);
    return to;
}
// memset converts value to unsigned char, so only its low byte fills the block.
void* memory_fill(void* to, int32_t value, uint32_t n) {
    if (to && n) std::memset(to, value, n);
    return to;
}
// Zero n returns 0 without reading either block, and the memcmp sign is normalised to -1, 0 or 1.
int32_t memory_compare(const void* a, const void* b, uint32_t n) {
    if (!n) return 0;
    int r = std::memcmp(a, b, n);
    return r < 0 ? -1 : r > 0;
}

}  // namespace

// Several handheld names share one function; for example, wcslen and lstrlenW both map to
// wide_length.
const Export* text_exports() {
#define ZALSYS_EXPORT(name, fn) {name, reinterpret_cast<void*>(fn)}
    static const Export list[] = {
        ZALSYS_EXPORT("wcslen", wide_length),           ZALSYS_EXPORT("lstrlenW", wide_length),
        ZALSYS_EXPORT("strlen", narrow_length),         ZALSYS_EXPORT("wcscpy", wide_copy),
        ZALSYS_EXPORT("lstrcpyW", wide_copy),           ZALSYS_EXPORT("strcpy", narrow_copy),
        ZALSYS_EXPORT("wcsncpy", wide_copy_n),          ZALSYS_EXPORT("strncpy", narrow_copy_n),
        ZALSYS_EXPORT("wcscat", wide_append),           ZALSYS_EXPORT("lstrcatW", wide_append),
        ZALSYS_EXPORT("strcat", narrow_append),         ZALSYS_EXPORT("wcscmp", wide_compare),
        ZALSYS_EXPORT("lstrcmpW", wide_compare),        ZALSYS_EXPORT("_wcsicmp", wide_compare_nocase),
        ZALSYS_EXPORT("lstrcmpiW", wide_compare_nocase), ZALSYS_EXPORT("strcmp", narrow_compare),
        ZALSYS_EXPORT("_stricmp", narrow_compare_nocase), ZALSYS_EXPORT("memcpy", memory_copy),
        ZALSYS_EXPORT("memmove", memory_copy),          ZALSYS_EXPORT("memset", memory_fill),
        ZALSYS_EXPORT("memcmp", memory_compare),        {nullptr, nullptr},
    };
#undef ZALSYS_EXPORT
    return list;
}

}  // namespace zal::sys
