/*
 * Headless when ZAL_HEADLESS holds any non-empty value other than "0", or when neither DISPLAY nor
 * WAYLAND_DISPLAY is set to a non-empty value.
 */
#include <cstdlib>
#include <cstring>

#include "platform/message_box.h"

namespace zal {

namespace {

bool env_set(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

}  // namespace

bool is_headless() {
    const char* headless = std::getenv("ZAL_HEADLESS");
    if (headless && *headless && std::strcmp(headless, "0") != 0) return true;
    return !env_set("DISPLAY") && !env_set("WAYLAND_DISPLAY");
}

}  // namespace zal
