// The built-ins of forms, dialogs, controls and menus, by registry name.
#include "registry/builtin_bind.h"
#include "ui/window_builtins.h"

namespace zal {

const BuiltinBinding* window_builtin_bindings() {
    static const BuiltinBinding list[] = {
#define ZAL_BIND(name) {#name, bi_##name},
        ZAL_WINDOW_BUILTINS(ZAL_BIND)
#undef ZAL_BIND
        // Names the macro cannot spell.
        {"ADDEVENT", bi_addevent},
        {"CLEAREVENTS", bi_clearevents},
        {"RGB", bi_rgb},
        {"__controltoclipboard", bi_controltoclipboard},
        {nullptr, nullptr},
    };
    return list;
}

}  // namespace zal
