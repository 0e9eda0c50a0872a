/*
 * Formats major, minor and release once, on the first call, as "1.25", and returns that same
 * cached string on every later call.
 */
#include "vm/version.h"

#include <cstdio>

namespace zal {

const std::string& version_text() {
    static const std::string text = [] {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%d.%d%d", kVersionMajor, kVersionMinor, kVersionRelease);
        return std::string(buf);
    }();
    return text;
}

}  // namespace zal
