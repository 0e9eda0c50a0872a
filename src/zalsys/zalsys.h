// The runtime's system library: the functions of the handheld's system
// libraries that ZAL programs commonly declare, with the handheld's
// argument convention (32-bit numbers, pointers to 8-bit or UTF-16 text,
// 32-bit handles). Exported only through zalsys_lookup, by the handheld's
// names, so that none of them can take the place of the C library's own
// functions of the same name.
#pragma once
#include <cstdint>
#include <string>

#include "zalsys/zalsys_services.h"

extern "C" void* zalsys_lookup(const char* name);

namespace zal::sys {

extern const ZalSysServices* g_services;

// UTF-16 (zero-terminated, may be null) to UTF-8.
std::string utf8_of(const char16_t* text);

struct Export {
    const char* name;
    void* function;
};
// Each group's table ends with {nullptr, nullptr}.
const Export* time_exports();
const Export* ui_exports();
const Export* text_exports();
const Export* memory_exports();
const Export* registry_exports();

}  // namespace zal::sys
