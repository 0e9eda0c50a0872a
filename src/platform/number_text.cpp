// Number to text: six decimals, then trailing zeros and a trailing '.'
// removed, independent of the process locale.
#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/numtext.h"

namespace zal {

int number_to_text(double value, char* buf) {
    if (std::isnan(value)) {
        std::memcpy(buf, "nan", 4);
        return 3;
    }
    // Largest: "-" + 309 integer digits + "." + 6 decimals.
    constexpr size_t kCapacity = 352;
    auto [end, error] = std::to_chars(buf, buf + kCapacity - 1, value, std::chars_format::fixed, 6);
    if (error != std::errc()) {
        std::memcpy(buf, "0", 2);
        return 1;
    }
    if (std::memchr(buf, '.', static_cast<size_t>(end - buf))) {
        while (end[-1] == '0') --end;
        if (end[-1] == '.') --end;
    }
    // Negative numbers that print as zero give "0", not "-0".
    if (end - buf == 2 && buf[0] == '-' && buf[1] == '0') {
        buf[0] = '0';
        end = buf + 1;
    }
    *end = '\0';
    return static_cast<int>(end - buf);
}

std::string number_to_text(double value) {
    char buf[352];
    int length = number_to_text(value, buf);
    return std::string(buf, static_cast<size_t>(length));
}

}  // namespace zal
