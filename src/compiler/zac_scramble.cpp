#include <cstdlib>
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
void apply_key_stream(std::string& bytes, std::string_view key, int direction) {
    if (key.empty()) return;
    const size_t period = key.size() + 1;   // the key's bytes, then a zero byte
    size_t k = 0;
    for (char& c : bytes) {
        unsigned char stream = k < key.size() ? static_cast<unsigned char>(key[k]) : 0;
        c = static_cast<char>(static_cast<unsigned char>(c) + direction * stream);
        if (++k == period) k = 0;
    }
}
}  // namespace

void zac_scramble(std::string& bytes, std::string_view key) { apply_key_stream(bytes, key, -1); }
void zac_unscramble(std::string& bytes, std::string_view key) { apply_key_stream(bytes, key, +1); }

}  // namespace zal
