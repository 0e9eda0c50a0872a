// Double to integer conversions and shifts defined for every input.
#include <cmath>

#include "platform/numtext.h"

namespace zal {

int32_t to_int32(double v) {
    if (std::isnan(v)) return 0;
    // 2147483648.0 is 2^31, the first double above INT32_MAX.
    if (v >= 2147483648.0) return INT32_MAX;
    // The bound is one below INT32_MIN because values such as -2147483648.5 still truncate to
    // INT32_MIN.
    if (v <= -2147483649.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}

int64_t to_int64(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 9223372036854775808.0) return INT64_MAX;
    if (v < -9223372036854775808.0) return INT64_MIN;
    return static_cast<int64_t>(v);
}

uint32_t to_uint32(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 4294967296.0) return UINT32_MAX;
    // Negative values wrap through to_int64, so -1.0 gives 0xFFFFFFFF.
    if (v < 0) return static_cast<uint32_t>(to_int64(v));
    return static_cast<uint32_t>(v);
}

uint64_t to_uint64(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 18446744073709551616.0) return UINT64_MAX;
    if (v < 0) return static_cast<uint64_t>(to_int64(v));
    return static_cast<uint64_t>(v);
}

// Shifting a 64-bit value by 64 or more is undefined in C++, so those counts and negative ones are
// caught first.
uint64_t shift_left(uint64_t v, int64_t count) { return count < 0 || count >= 64 ? 0 : v << count; }

uint64_t shift_right_logical(uint64_t v, int64_t count) { return count < 0 || count >= 64 ? 0 : v >> count; }

int64_t shift_right_arith(int64_t v, int64_t count) {
    if (count < 0 || count >= 64) return v < 0 ? -1 : 0;
    return v >> count;
}

}  // namespace zal
