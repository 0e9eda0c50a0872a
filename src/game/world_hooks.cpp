/*
 * Holds the single hook table as a static made on first use.
 */
#include "game/world_hooks.h"

namespace zal::game {

WorldHooks& world_hooks() {
    static WorldHooks hooks;
    return hooks;
}

}  // namespace zal::game
