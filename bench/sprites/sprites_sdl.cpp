// The sprite scene as a plain SDL2 program: 20,000 animated 32 x 32
// sprites bouncing on a 640 x 480 RGB565 surface, each drawn with
// SDL_BlitSurface, the frame shown in a window (under Xvfb for the
// benchmark) for five seconds; prints the frames per second.
// Build: ninja -C build sprites_sdl_bench
#include <SDL.h>

#include <cstdio>
#include <vector>

namespace {

// x and y are the top-left corner in pixels, vx and vy are pixels per frame, frame is the 0 to 3
// column in the strip, and anim_time is the tick of the last frame change.
struct Body {
    double x, y, vx, vy;
    int frame;
    Uint32 anim_time;
};

}  // namespace

int main() {
    const int count = 20000, width = 640, height = 480;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("sprites", 0, 0, width, height, 0);
    if (window == nullptr) return 1;
    SDL_Surface* back = SDL_CreateRGBSurfaceWithFormat(0, width, height, 16, SDL_PIXELFORMAT_RGB565);
    SDL_Surface* strip = SDL_CreateRGBSurfaceWithFormat(0, 128, 32, 16, SDL_PIXELFORMAT_RGB565);
    // The strip holds four 32 x 32 frames side by side; each frame is a disc of squared radius
    // under 196 whose green colour rises by 0x1000 per frame, and the pixels outside it are the
    // key colour.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 128; ++x) {
            int dx = x % 32 - 16, dy = y - 16;
            auto* row = reinterpret_cast<Uint16*>(static_cast<Uint8*>(strip->pixels) + y * strip->pitch);
            row[x] = dx * dx + dy * dy < 196 ? static_cast<Uint16>(0x07E0 + (x / 32) * 0x1000) : 0xF81F;
        }
    SDL_SetColorKey(strip, SDL_TRUE, 0xF81F);
    std::vector<Body> bodies(count);
    unsigned seed = 1;
    // A 16-bit linear congruential step, so every run places the bodies alike; the first call
    // gives 13448, so pick(608) is 72.
    auto pick = [&](unsigned n) {
        seed = (seed * 1103 + 12345) % 65536;
        return static_cast<double>(seed % n);
    };
    for (Body& b : bodies) {
        // Speeds come out from -2.5 to 3.5 in steps of one, never zero, so every body moves on
        // both axes.
        double x = pick(608), y = pick(448), vx = pick(7) - 3 + 0.5, vy = pick(7) - 3 + 0.5;
        b = {x, y, vx, vy, 0, 0};
    }
    const Uint32 start = SDL_GetTicks();
    int frames = 0;
    for (;;) {
        Uint32 now = SDL_GetTicks();
        if (now - start >= 5000) break;
        SDL_Event e;
        // Events are drained and ignored, so that the window keeps being serviced while the loop
        // runs.
        while (SDL_PollEvent(&e)) {
        }
        for (Body& b : bodies) {
            // A body changes frame every 100 ms, wrapping from 3 back to 0.
            if (now - b.anim_time >= 100) {
                b.frame = (b.frame + 1) % 4;
                b.anim_time = now;
            }
            double nx = b.x + b.vx, ny = b.y + b.vy;
            // A step that would take the 32-pixel sprite past an edge reverses the speed and
            // leaves the position unchanged for this frame.
            if (nx < 0 || nx + 32 > width) b.vx = -b.vx;
            else b.x = nx;
            if (ny < 0 || ny + 32 > height) b.vy = -b.vy;
            else b.y = ny;
        }
        SDL_FillRect(back, nullptr, 0);
        for (const Body& b : bodies) {
            SDL_Rect from{b.frame * 32, 0, 32, 32};
            SDL_Rect to{static_cast<int>(b.x), static_cast<int>(b.y), 32, 32};
            SDL_BlitSurface(strip, &from, back, &to);
        }
        SDL_BlitSurface(back, nullptr, SDL_GetWindowSurface(window), nullptr);
        SDL_UpdateWindowSurface(window);
        ++frames;
    }
    // The elapsed time is measured again, since the last frame can end past 5,000 ms.
    double seconds = (SDL_GetTicks() - start) / 1000.0;
    std::printf("sdl2: %d sprites, %.1f frames/s\n", count, frames / seconds);
    SDL_Quit();
    return 0;
}
