// The built-ins of the game engine, by registry name.
#include "game/game_builtins.h"
#include "registry/builtin_bind.h"

namespace zal {

const BuiltinBinding* game_builtin_bindings() {
    using namespace game;
    static const BuiltinBinding list[] = {
#define ZAL_BIND(name) {#name, bi_##name},
        ZAL_GAME_BUILTINS(ZAL_BIND)
#undef ZAL_BIND
        {nullptr, nullptr},
    };
    return list;
}

}  // namespace zal
