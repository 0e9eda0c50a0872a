/*
 * Pairs up with the frame loop and the built-ins: begin_scene points the game's render target at
 * the back buffer, and end_scene copies the back buffer to the device screen. The copy is limited
 * to the part inside the screen and, if given, inside the rectangle, and it raises the screen's
 * change count.
 */
#include "game/display.h"

#include <cstring>

#include "game/game_context.h"
#include "platform/screen.h"

namespace zal::game {

void begin_scene() {
    GameContext& g = game();
    // Without a back buffer the render target is left as it was and no scene begins.
    if (g.back_buffer == nullptr) return;
    g.target.target = g.back_buffer;
    g.in_scene = true;
}

void end_scene(const Rect* rect) {
    GameContext& g = game();
    g.in_scene = false;
    if (!g.active || g.back_buffer == nullptr) return;
    Screen& screen = device_screen();
    Rect area = intersect(g.back_buffer->bounds(), {0, 0, screen.width, screen.height});
    if (rect != nullptr) area = intersect(area, normalized(*rect));
    if (area.empty()) return;
    // Row by row, because the back buffer and the screen can differ in width; each pixel is two
    // bytes.
    for (int y = area.top; y < area.bottom; ++y)
        std::memcpy(&screen.pixels[static_cast<size_t>(y) * screen.width + area.left],
                    g.back_buffer->row(y) + area.left, static_cast<size_t>(area.width()) * 2);
    ++screen.change_count;
}

}  // namespace zal::game
