// Display-kit speed: colour-keyed 32 x 32 blits into a 640 x 480 back
// buffer beside SDL's own keyed blit on the same pixels, stretch and
// rotated blits, and a full frame (clear, 2,000 keyed blits, present).
// Each figure is the best of several runs in the thread's own CPU time, so
// other work on the machine moves it little.
// Build: ninja -C build blit_bench
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "game/blit.h"
#include "game/primitives.h"
#include "cpu_clock.h"

using namespace zal::game;

namespace {

template <typename F>
double best_of(int runs, F f) {
    double best = 1e30;
    for (int r = 0; r < runs; ++r) {
        double start = thread_seconds();
        f();
        best = std::min(best, thread_seconds() - start);
    }
    return best;
}

void fill_sprite(Surface& s) {
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) s.row(y)[x] = ((x - 16) * (x - 16) + (y - 16) * (y - 16) < 200) ? 0x07E0 + x : 0xF81F;
    s.key = 0xF81F;
}

}  // namespace

int main() {
    constexpr int kRuns = 5;
    constexpr int kBlits = 100000;
    Surface* back = surface_create(640, 480);
    Surface* sprite = surface_create(32, 32);
    fill_sprite(*sprite);
    DrawContext dc;
    dc.target = back;

    double ours = best_of(kRuns, [&] {
        for (int i = 0; i < kBlits; ++i) blit(dc, (i * 37) % 608, (i * 11) % 448, *sprite, sprite->bounds());
    });
    SDL_Surface* sdl_back = SDL_CreateRGBSurfaceWithFormatFrom(back->pixels, 640, 480, 16, back->pitch, SDL_PIXELFORMAT_RGB565);
    SDL_Surface* sdl_sprite =
        SDL_CreateRGBSurfaceWithFormatFrom(sprite->pixels, 32, 32, 16, sprite->pitch, SDL_PIXELFORMAT_RGB565);
    SDL_SetColorKey(sdl_sprite, SDL_TRUE, 0xF81F);
    double sdl = best_of(kRuns, [&] {
        for (int i = 0; i < kBlits; ++i) {
            SDL_Rect to{(i * 37) % 608, (i * 11) % 448, 32, 32};
            SDL_BlitSurface(sdl_sprite, nullptr, sdl_back, &to);
        }
    });
    const double pixels = 1024.0 * kBlits;
    std::printf("keyed blit 32x32: ours %.0f Mpixel/s, SDL %.0f Mpixel/s, ratio ours/SDL time %.2f\n",
                pixels / ours / 1e6, pixels / sdl / 1e6, ours / sdl);

    constexpr int kStretch = 10000;
    double stretch = best_of(kRuns, [&] {
        for (int i = 0; i < kStretch; ++i)
            stretch_blit(dc, {i % 500, i % 300, i % 500 + 64, i % 300 + 64}, *sprite, sprite->bounds());
    });
    double rotate = best_of(kRuns, [&] {
        for (int i = 0; i < kStretch; ++i) rotated_blit(dc, 100 + i % 400, 100 + i % 250, *sprite, 0.001f * i);
    });
    Surface* big = surface_create(128, 128);
    fill_sprite(*big);
    double rotate_big = best_of(kRuns, [&] {
        for (int i = 0; i < kStretch / 16; ++i) rotated_blit(dc, 100 + i % 400, 100 + i % 250, *big, 0.016f * i);
    });
    std::printf("stretch 32x32 to 64x64: %.0f Mpixel/s (of the destination)\n", 4096.0 * kStretch / stretch / 1e6);
    std::printf("rotated 32x32: %.0f Mpixel/s, rotated 128x128: %.0f Mpixel/s (of the source)\n",
                1024.0 * kStretch / rotate / 1e6, 16384.0 * (kStretch / 16) / rotate_big / 1e6);

    constexpr int kFrames = 100;
    std::vector<uint16_t> shown(640 * 480);
    double frames = best_of(kRuns, [&] {
        for (int f = 0; f < kFrames; ++f) {
            clear(dc, 0);
            for (int i = 0; i < 2000; ++i) blit(dc, (i * 37 + f) % 608, (i * 11) % 448, *sprite, sprite->bounds());
            std::memcpy(shown.data(), back->pixels, shown.size() * 2);   // present, at the size of the back buffer
        }
    });
    std::printf("full frame (clear, 2000 keyed blits, present): %.3f ms\n", frames * 1000 / kFrames);
    SDL_FreeSurface(sdl_back);
    SDL_FreeSurface(sdl_sprite);
    surface_release(big);
    return 0;
}
