// Functions for the native-call tests. Each answers something that shows
// whether its arguments arrived in order, whole and in the right form.
#include <cstdint>
#include <cstdio>
#include <cstring>

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

int32_t weighted(const int32_t* a, int n) {
    int32_t sum = 0;
    for (int i = 0; i < n; ++i) sum += a[i] * (i + 1);
    return sum;
}

}  // namespace

EXPORT int32_t nt_answer() { return 42; }
EXPORT int32_t nt_twice(int32_t x) { return 2 * x; }
EXPORT uint32_t nt_all_ones() { return 0xFFFFFFFFu; }

// Argument i counts i times, so a swapped pair changes the sum.
EXPORT int32_t nt_weighted8(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6, int32_t a7,
                            int32_t a8) {
    const int32_t a[] = {a1, a2, a3, a4, a5, a6, a7, a8};
    return weighted(a, 8);
}

EXPORT int32_t nt_weighted16(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6, int32_t a7,
                             int32_t a8, int32_t a9, int32_t a10, int32_t a11, int32_t a12, int32_t a13, int32_t a14,
                             int32_t a15, int32_t a16) {
    const int32_t a[] = {a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16};
    return weighted(a, 16);
}

EXPORT int32_t nt_sum4(int32_t a, int32_t b, int32_t c, int32_t d) { return a + b + c + d; }

// Writes the 32 bits it received as 8 hex digits into out.
EXPORT void nt_hex(uint32_t x, char* out) { std::snprintf(out, 9, "%08X", x); }

// 8-bit text: its length; the same name with W takes UTF-16 and says so by
// answering 1000 + its length in units.
EXPORT int32_t nt_length(const char* s) { return s ? static_cast<int32_t>(std::strlen(s)) : -1; }
EXPORT int32_t nt_lengthW(const char16_t* s) {
    if (!s) return -1;
    int32_t n = 0;
    while (s[n]) ++n;
    return 1000 + n;
}

// Upper-cases 8-bit text in place: the caller sees the change.
EXPORT void nt_upper(char* s) {
    for (; s && *s; ++s)
        if (*s >= 'a' && *s <= 'z') *s = static_cast<char>(*s - 32);
}

// Reads 4 bytes at a structure's address: its first field.
EXPORT int32_t nt_first_field(const int32_t* record) { return record ? record[0] : -1; }

EXPORT int32_t nt_write_null(int32_t value) {
    volatile int32_t* nowhere = nullptr;
    *nowhere = value;
    return value;
}

EXPORT int32_t nt_divide(int32_t a, int32_t b) {
    volatile int32_t divisor = b;
    return a / divisor;
}
