#include <algorithm>
#include <cstdlib>
#include <vector>
#include "compiler/zac_format.h"

namespace zal {

namespace {
// The default key text. It is a setting, not a secret: ZAL_ZAC_KEY replaces
// it for sites that want their compiled files readable only by their own
// runtimes.
constexpr const char* kDefaultZacKey = "ZAL compiled program";
}  // namespace

std::string zac_key() {
    const char* from_environment = std::getenv("ZAL_ZAC_KEY");
    if (from_environment != nullptr && *from_environment != '\0') return from_environment;
    return kDefaultZacKey;
}

namespace {
// The stream is the key's bytes, then a zero byte, over and over; each
// byte is added (unscramble) or subtracted (scramble). A block of whole
// periods lets the inner loop run without a branch per byte.
void apply_key_stream(std::string& bytes, std::string_view key, int direction) {
    if (key.empty()) return;
    std::vector<unsigned char> block;
    while (block.size() < 4096) {
        for (char k : key) block.push_back(static_cast<unsigned char>(direction * static_cast<unsigned char>(k)));
        block.push_back(0);
    }
    auto* p = reinterpret_cast<unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    for (size_t at = 0; at < n; at += block.size()) {
        const size_t length = std::min(block.size(), n - at);
        for (size_t i = 0; i < length; ++i) p[at + i] = static_cast<unsigned char>(p[at + i] + block[i]);
    }
}
}  // namespace

void zac_scramble(std::string& bytes, std::string_view key) { apply_key_stream(bytes, key, -1); }
void zac_unscramble(std::string& bytes, std::string_view key) { apply_key_stream(bytes, key, +1); }

}  // namespace zal
