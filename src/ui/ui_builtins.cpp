// The built-ins of the windows and events subsystem, by registry name.
#include "registry/builtin_bind.h"
#include "ui/ui_builtins.h"

namespace zal {

const BuiltinBinding* ui_builtin_bindings() {
    static const BuiltinBinding list[] = {
        {"showmessage", bi_showmessage},
        {"debug", bi_debug},
        {"processmessages", bi_processmessages},
        {"handlemessage", bi_handlemessage},
        {nullptr, nullptr},
    };
    return list;
}

}  // namespace zal
