// Text to number: the numeric-text rule and the conversion with its
// decimal, integer, hexadecimal and octal readings.
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <locale.h>

#include "platform/numtext.h"

namespace zal {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex_letter(char c) { return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool is_hex_prefix(const char* s) { return s[0] == '0' && (s[1] == 'x' || s[1] == 'X'); }

locale_t c_locale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
    return locale;
}

// The decimal reading, whatever the process locale. It reads decimal
// notation only: "0x1A" gives 0 here and is read by the hexadecimal
// fallback. *underflow is set when the text denotes a number too small
// for a double.
double read_decimal(const char* text, bool* underflow) {
    *underflow = false;
    if (is_hex_prefix(text + (text[0] == '-'))) return 0;
    errno = 0;
    double value = strtod_l(text, nullptr, c_locale());
    *underflow = errno == ERANGE && std::fabs(value) < 1.0;
    return value;
}

// Optional sign and decimal digits up to the first other character,
// wrapping at 64 bits.
uint64_t read_decimal_integer(const char* s) {
    bool negative = *s == '-';
    if (*s == '-' || *s == '+') ++s;
    uint64_t value = 0;
    for (; is_digit(*s); ++s) value = value * 10 + static_cast<uint64_t>(*s - '0');
    return negative ? ~value + 1 : value;
}

int digit_value(char c) {
    if (is_digit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
}

// A signed 64-bit reading in base 8 or 16 (after an optional "0x" for 16)
// that saturates on overflow.
int64_t read_signed(const char* s, int base) {
    bool negative = *s == '-';
    if (*s == '-' || *s == '+') ++s;
    if (base == 16 && is_hex_prefix(s)) s += 2;
    const uint64_t limit = negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
    uint64_t value = 0;
    bool overflow = false;
    for (int d; (d = digit_value(*s)) < base; ++s) {
        if (value > (limit - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base)) overflow = true;
        else value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    }
    if (overflow) return negative ? INT64_MIN : INT64_MAX;
    return negative ? static_cast<int64_t>(~value + 1) : static_cast<int64_t>(value);
}

}  // namespace

bool is_numeric_text(const char* text) {
    if (!text) return true;
    if (!*text) return false;
    bool hex = false;
    for (size_t i = 0; text[i]; ++i) {
        char c = text[i];
        if (is_digit(c) || c == '.' || (c == '-' && i == 0)) continue;
        if (c == 'x' || c == 'X') {
            if (i == 1 && text[0] == '0') hex = true;
            continue;
        }
        if (hex && is_hex_letter(c)) continue;
        if (!hex && (c == 'e' || c == 'E') && (text[i + 1] == '+' || text[i + 1] == '-')) {
            ++i;
            continue;
        }
        return false;
    }
    return true;
}

double text_to_number(const char* text, bool* not_a_number) {
    bool numeric = is_numeric_text(text);
    if (not_a_number) *not_a_number = !numeric;
    if (!numeric || !text) return 0;
    bool underflow;
    double value = read_decimal(text, &underflow);
    // A number below the smallest double is 0; the integer reading would
    // wrongly take its mantissa ("5e-999" is not 5).
    if (value != 0) return value;
    if (underflow) return 0;
    if (uint64_t integer = read_decimal_integer(text)) return static_cast<double>(integer);
    if (std::strlen(text) >= 3 && is_hex_prefix(text)) return static_cast<double>(read_signed(text, 16));
    return static_cast<double>(read_signed(text, 8));
}

}  // namespace zal
