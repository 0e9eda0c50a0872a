// Sprite records and their handles. A handle is the arena address of a
// token block; records are looked up in the live set, so a made-up, freed
// or foreign handle finds nothing. Destruction detaches a record at once
// but frees it only when no walk of the world is running, so a walk that
// called into ZAL code finds a destroyed record marked, never freed memory.
#pragma once
#include <cstdint>

#include "world/sprite.h"

namespace zal::world {

// A new record appended to the creation order (steps 1-2 of creation).
Sprite* sprite_create();
// The live sprite of a handle (not destroyed), or null.
Sprite* sprite_from_handle(uint32_t handle);
Sprite* sprite_from_number(double handle);
int live_sprite_count();
// The record of a handle even when destroyed, as long as it is not freed
// (walks step on from it).
Sprite* sprite_record(uint32_t handle);

// Destroys at once: children first, message 2, then every link.
void sprite_destroy(uint32_t handle);
// Deferred: onto the pending-deletion list and out of the grid.
void sprite_delete_later(uint32_t handle);
// Destroys every sprite on the pending-deletion list.
void drain_pending();
// Destroys every sprite and empties the display list.
void clear_all_sprites();

// While a guard lives, destroyed records stay allocated (marked).
struct WalkGuard {
    WalkGuard();
    ~WalkGuard();
    WalkGuard(const WalkGuard&) = delete;
    WalkGuard& operator=(const WalkGuard&) = delete;
};

}  // namespace zal::world
