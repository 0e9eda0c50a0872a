// Size classes of the arena's small blocks: steps of 16 bytes up to 128,
// then four classes per doubling up to 32 KiB. Every class is a multiple of
// 16, so every block address is 16-byte aligned.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace zal::arena::detail {

constexpr size_t kSmallMax = 32768;
constexpr int kClassCount = 8 + 8 * 4;

constexpr std::array<uint32_t, kClassCount> make_class_sizes() {
    std::array<uint32_t, kClassCount> sizes{};
    int n = 0;
    for (uint32_t s = 16; s <= 128; s += 16) sizes[n++] = s;
    for (uint32_t base = 128; base < kSmallMax; base *= 2)
        for (uint32_t step = 1; step <= 4; ++step) sizes[n++] = base + base / 4 * step;
    return sizes;
}
inline constexpr std::array<uint32_t, kClassCount> kClassSizes = make_class_sizes();
static_assert(kClassSizes[kClassCount - 1] == kSmallMax);

// Indexed by the request rounded up to 16 bytes, divided by 16.
constexpr std::array<uint8_t, kSmallMax / 16 + 1> make_class_lookup() {
    std::array<uint8_t, kSmallMax / 16 + 1> lookup{};
    int cls = 0;
    for (size_t units = 0; units < lookup.size(); ++units) {
        while (kClassSizes[cls] < units * 16) ++cls;
        lookup[units] = static_cast<uint8_t>(cls);
    }
    return lookup;
}
inline constexpr auto kClassLookup = make_class_lookup();

// Class index for a request of at most kSmallMax bytes (0 bytes uses class 0).
inline int size_class_of(size_t size) { return kClassLookup[(size + 15) / 16]; }

}  // namespace zal::arena::detail
