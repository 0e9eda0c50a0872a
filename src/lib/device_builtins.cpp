// Built-in routines for device information and reset, by registry name.
#include "lib/device_handlers.h"
#include "registry/builtin_bind.h"

namespace zal {

const BuiltinBinding* device_builtin_bindings() {
    static const BuiltinBinding list[] = {
        {"device", bi_device},
        {"deviceserial", bi_deviceserial},
        {"deviceowner", bi_deviceowner},
        {"reset", bi_reset},
        {nullptr, nullptr},
    };
    return list;
}

}  // namespace zal
