// Built-in routines of this subsystem, by registry name.
#include "registry/builtin_bind.h"

namespace zal {

void bi_import(Node*);

const BuiltinBinding* host_builtin_bindings() {
    static const BuiltinBinding list[] = {
        {"import", bi_import},
        {nullptr, nullptr},
    };
    return list;
}

}  // namespace zal
