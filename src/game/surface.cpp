/*
 * Allocates surfaces whose pixels and a small token block both come from the address arena, and
 * keeps each Surface owned by a static map keyed by the token's arena address, which is also the
 * handle. Lookup and release both go through that map, so an unknown handle gives null and a
 * pointer that is not the mapped surface is left alone. Release detaches the pixels from the GDI
 * layer before freeing pixels and token.
 */
#include "game/surface.h"

#include <memory>
#include <unordered_map>

#include "platform/arena.h"
#include "platform/gdi.h"

namespace zal::game {

namespace {

constexpr size_t kTokenBytes = 8;

std::unordered_map<uint32_t, std::unique_ptr<Surface>>& live_surfaces() {
    static std::unordered_map<uint32_t, std::unique_ptr<Surface>> map;
    return map;
}

}  // namespace

Surface* surface_create(int width, int height) {
    if (width > kMaxSurfaceSide || height > kMaxSurfaceSide) return nullptr;
    return surface_create_strip(width, height);
}

Surface* surface_create_strip(int width, int height) {
    if (width < 1 || height < 1) return nullptr;
    // The product is taken in 64 bits so 65536 by 65536 cannot overflow. A 100000 by 20 strip (2M
    // pixels) passes, while anything over 4096 by 4096 pixels fails.
    if (static_cast<int64_t>(width) * height > kMaxSurfacePixels) return nullptr;
    void* token = arena::alloc(nullptr, kTokenBytes);
    if (token == nullptr) return nullptr;
    auto* pixels = static_cast<uint16_t*>(arena::alloc(nullptr, static_cast<size_t>(width) * height * 2));
    if (pixels == nullptr) {
        arena::free(token);
        return nullptr;
    }
    auto surface = std::make_unique<Surface>();
    surface->width = width;
    surface->height = height;
    surface->pitch = width * 2;
    surface->pixels = pixels;
    surface->handle = arena::address_of(token);
    Surface* result = surface.get();
    live_surfaces()[result->handle] = std::move(surface);
    return result;
}

void surface_release(Surface* surface) {
    if (surface == nullptr) return;
    auto it = live_surfaces().find(surface->handle);
    // Both the handle and the identity must match before anything is freed.
    if (it == live_surfaces().end() || it->second.get() != surface) return;
    gdi::forget_pixels(surface->pixels);
    arena::free(surface->pixels);
    arena::free(arena::pointer_from(surface->handle));
    live_surfaces().erase(it);
}

Surface* surface_from_handle(uint32_t handle) {
    if (handle == 0) return nullptr;
    auto it = live_surfaces().find(handle);
    return it == live_surfaces().end() ? nullptr : it->second.get();
}

int live_surface_count() { return static_cast<int>(live_surfaces().size()); }

}  // namespace zal::game
