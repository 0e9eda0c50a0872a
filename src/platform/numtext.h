// Number <-> text conversions of the language, always in the C locale, and
// the defined double-to-integer conversions.
#pragma once
#include <cstdint>
#include <string>

namespace zal {

// Numeric-text rule: digits, '.', leading '-', x/X (hex after a leading 0),
// hex letters in hex mode, e/E followed by a sign. Null counts as numeric.
bool is_numeric_text(const char* text);
// The value conversion: numeric text via the decimal, integer, hex and
// octal fallbacks; non-numeric text gives 0. *not_a_number tells which.
// The decimal reading takes decimal notation only ("0x1A" reaches the hex
// fallback and gives 26); a number too small for a double gives 0.
double text_to_number(const char* text, bool* not_a_number = nullptr);
// "%f", then trailing zeros and a trailing '.' removed: 1.5, 2, 0.
// Negative values that round to zero give "0"; infinities give "inf" and
// "-inf", NaN gives "nan".
std::string number_to_text(double value);
// Writes the same text into buf (at least 352 bytes); returns its length.
int number_to_text(double value, char* buf);

// Truncation toward zero; NaN gives 0, out-of-range values saturate.
int32_t to_int32(double v);
// Negative values wrap as the bit pattern of to_int64; too large ones saturate.
uint32_t to_uint32(double v);
int64_t to_int64(double v);
uint64_t to_uint64(double v);
// Shifts defined for every count: counts of 64 or more (or negative) give 0,
// or the sign fill (0 or -1) for the arithmetic right shift.
uint64_t shift_left(uint64_t v, int64_t count);
uint64_t shift_right_logical(uint64_t v, int64_t count);
int64_t shift_right_arith(int64_t v, int64_t count);

}  // namespace zal
