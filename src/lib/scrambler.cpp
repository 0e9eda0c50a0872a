// The password scrambler of encrypt (and of package archives).
#include "lib/checksums.h"

namespace zal {

namespace {

// Calls step(i, key) for unit i with key byte i: the password's bytes, then
// one zero byte, repeated.
template <typename Step>
void each_key(size_t n, std::string_view password, Step step) {
    const size_t period = password.size() + 1;
    size_t k = 0;
    for (size_t i = 0; i < n; ++i) {
        step(i, k < password.size() ? static_cast<uint8_t>(password[k]) : uint8_t{0});
        if (++k == period) k = 0;
    }
}

}  // namespace

void scramble_bytes(uint8_t* units, size_t n, std::string_view password, bool scramble) {
    each_key(n, password, [&](size_t i, uint8_t key) {
        units[i] = static_cast<uint8_t>(scramble ? units[i] - key : units[i] + key);
    });
}

void scramble_units(uint8_t* bytes, size_t n, std::string_view password, bool scramble) {
    each_key(n, password, [&](size_t i, uint8_t key_byte) {
        auto key = static_cast<uint16_t>(static_cast<int16_t>(static_cast<int8_t>(key_byte)));
        auto unit = static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        unit = static_cast<uint16_t>(scramble ? unit - key : unit + key);
        bytes[2 * i] = static_cast<uint8_t>(unit & 0xFF);
        bytes[2 * i + 1] = static_cast<uint8_t>(unit >> 8);
    });
}

}  // namespace zal
