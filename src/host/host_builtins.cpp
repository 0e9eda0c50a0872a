// Built-in routines of this subsystem, by registry name.
#include "host/builtin_bind.h"

namespace zal {

const BuiltinBinding* host_builtin_bindings() {
    static const BuiltinBinding list[] = {
        {nullptr, nullptr},
    };
    return list;
}

}  // namespace zal
