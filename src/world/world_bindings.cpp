// The built-ins of the game world, by registry name.
#include "world/sprite_setup.h"
#include "world/world_builtins.h"

namespace zal {

const BuiltinBinding* world_builtin_bindings() {
    using namespace world;
    // Built on first call by the lambda, which also installs the world hooks at that moment.
    static const std::vector<BuiltinBinding> list = [] {
        install_world_hooks();
        std::vector<BuiltinBinding> l = {
#define ZAL_BIND(name) {#name, bi_##name},
            ZAL_WORLD_BUILTINS(ZAL_BIND)
#undef ZAL_BIND
        };
        // Each X-list entry becomes a pair of its stringified name and its bi_ function. The
        // property bindings are then copied up to, but not including, their null-name end.
        for (const BuiltinBinding* b = kPropertyBindings; b->name != nullptr; ++b) l.push_back(*b);
        // The closing null pair lets callers walk this table the same way they walk
        // kPropertyBindings.
        l.push_back({nullptr, nullptr});
        return l;
    }();
    return list.data();
}

}  // namespace zal
