#include "host/carrier_marker.h"

namespace zal {

const std::string& carrier_marker() {
    // Each byte is stored as its complement; a volatile key keeps the
    // compiler from folding the decoded text into the binary.
    static const unsigned char encoded[kCarrierMarkerLength] = {
        0xA5, 0xBE, 0xBC, 0xBB, 0xBE, 0xAB, 0xBE, 0xAC, 0xAB, 0xBE, 0xAD, 0xAB};
    static const std::string marker = [] {
        volatile unsigned char key = 0xFF;
        std::string s(kCarrierMarkerLength, '\0');
        for (size_t i = 0; i < kCarrierMarkerLength; ++i) s[i] = static_cast<char>(encoded[i] ^ key);
        return s;
    }();
    return marker;
}

}  // namespace zal
