/*
 * Holds the services pointer, the UTF-16 to UTF-8 conversion the export groups share, and the
 * library's two C entry points. zalsys_attach sets g_services only for a non-null table of the
 * expected version. Until that happens, zalsys_lookup answers null for every name, so attaching
 * must come before any lookup. Lookup searches the five groups in a fixed order and returns the
 * first exact match.
 */
#include <cstring>
#include <initializer_list>

#include "zalsys/zalsys.h"

namespace zal::sys {

const ZalSysServices* g_services = nullptr;

// A null text gives an empty string.
std::string utf8_of(const char16_t* text) {
    std::string out;
    if (!text) return out;
    for (size_t i = 0; text[i]; ++i) {
        uint32_t c = text[i];
        // A high surrogate is combined only when a low surrogate follows; the terminator fails the
        // range test. For example, 0xD83D followed by 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200
        // = 0x1F600. An unpaired surrogate is encoded as a three-byte sequence of its own value.
        if (c >= 0xD800 && c < 0xDC00 && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        // The code point's range picks the form: below 0x80 takes one byte, below 0x800 two, below
        // 0x10000 three, and anything above that four.
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace zal::sys

extern "C" __attribute__((visibility("default"))) void zalsys_attach(const zal::ZalSysServices* services) {
    // A null table or a version mismatch is ignored, leaving g_services as it was.
    if (services && services->version == zal::kZalSysServicesVersion) zal::sys::g_services = services;
}

// Names are compared exactly, as the handheld's loader compares them.
extern "C" __attribute__((visibility("default"))) void* zalsys_lookup(const char* name) {
    using namespace zal::sys;
    if (!name || !g_services) return nullptr;
    for (auto group : {time_exports, ui_exports, text_exports, memory_exports, registry_exports})
        for (const Export* e = group(); e->name; ++e)
            if (std::strcmp(e->name, name) == 0) return e->function;
    return nullptr;
}
