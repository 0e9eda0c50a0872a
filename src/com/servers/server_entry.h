// Registration helpers for the server libraries built with the runtime.
#pragma once
#include <dlfcn.h>

#include <cstdio>
#include <string>

#include "com/com_support.h"

namespace zal::com::kit {

// The path of the library that holds this code.
inline std::string own_library_path() {
    Dl_info info{};
    static int marker;
    if (::dladdr(&marker, &info) == 0 || !info.dli_fname) return {};
    return info.dli_fname;
}

inline std::string guid_text_of(const GUID& g) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", unsigned(g.data1),
                  unsigned(g.data2), unsigned(g.data3), g.data4[0], g.data4[1], g.data4[2], g.data4[3],
                  g.data4[4], g.data4[5], g.data4[6], g.data4[7]);
    return buf;
}

}  // namespace zal::com::kit

#define ZAL_SERVER_EXPORT extern "C" __attribute__((visibility("default")))
