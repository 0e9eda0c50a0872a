/*
 * Maps case on a copy of the input, touching ASCII letters only. Every other byte passes through
 * unchanged, including code-page bytes above 0x7F.
 */
#include "platform/text.h"

namespace zal {

std::string upper_ascii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string lower_ascii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace zal
