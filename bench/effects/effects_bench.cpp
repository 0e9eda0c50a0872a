// Effects costs on a 640 x 480 render target, in processor time:
// - 50,000 live particles (motion, life cycle, drawing) per frame, plain,
//   fading and fading while spinning;
// - the render pass of a full-screen map of four layers of 16 x 16 tile
//   sprites, scrolled one pixel per frame, with map lighting and lamps;
// - one route search on an open 1,024 x 1,024 area with step 8 and 200
//   obstacle sprites.
// Run: ninja -C build effects_bench && build/effects_bench [particles|map|route]
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "game/game_context.h"
#include "game/primitives.h"
#include "game/surface.h"
#include "game/world_hooks.h"
#include "platform/arena.h"
#include "world/map_view.h"
#include "world/particle_pass.h"
#include "world/particle_store.h"
#include "world/path_search.h"
#include "world/sprite_setup.h"
#include "world/sprite_store.h"
#include "world/world_state.h"
#include "../cpu_clock.h"

using namespace zal;
using namespace zal::world;

namespace {

// The same small generator as the ZAL benchmarks.
unsigned seed = 1;
int pick(int n) {
    seed = (seed * 1103 + 12345) % 65536;
    return static_cast<int>(seed % static_cast<unsigned>(n));
}

// A square picture with a transparent border pixel ring and a fill.
game::Surface* picture(int size, uint16_t colour, bool keyed) {
    game::Surface* s = game::surface_create(size, size);
    game::DrawContext dc;
    dc.target = s;
    game::clear(dc, keyed ? 0xF81F : colour);
    if (keyed) game::fill_rect(dc, 2, 2, size - 2, size - 2, colour);
    s->key = keyed ? 0xF81F : -1;
    return s;
}

Sprite* sprite_at(game::Surface* surface, double x, double y) {
    Sprite* s = new_sprite_record();
    s->x = x;
    s->y = y;
    setup_image(s->handle, surface, false, -1, 1, 0, 0, false);
    return sprite_from_handle(s->handle);
}

void start_world(game::Surface* target) {
    game::GameContext& g = game::game();
    g.width = 640;
    g.height = 480;
    g.target.target = target;
    g.delta = 1;
    install_world_hooks();
    game::world_hooks().reset();
}

// Fading particles draw blended, spinning ones rotated.
void particles_bench(game::Surface* target, bool fade, bool spin) {
    constexpr int kParticles = 50000, kFrames = 200;
    start_world(target);
    game::Surface* spark = picture(8, 0xFFE0, true);
    Sprite* s = sprite_at(spark, 0, 0);
    s->visible = 0;
    for (int i = 0; i < kParticles; ++i) {
        Particle* p = particle_create();
        p->sprite = s->handle;
        p->group = 1;
        p->x = p->start_x = pick(632);
        p->y = p->start_y = pick(472);
        p->vx = p->start_vx = (pick(7) - 3) * 0.5;
        p->vy = p->start_vy = (pick(7) - 3) * 0.5;
        p->ay = 0.01;
        p->cycles = 50 + pick(100);
        p->cycle = pick(p->cycles);
        p->loop = 1;
        p->alpha = p->start_alpha = fade ? 254 : -1;
        if (spin) p->options = kParticleSpin;
    }
    double process = 0, render = 0;
    for (int f = 0; f < kFrames; ++f) {
        const double t0 = cpu_seconds();
        process_particles(0, static_cast<uint32_t>(f * 16));
        const double t1 = cpu_seconds();
        game::clear(game::game().target, 0);
        render_particles(0);
        render += cpu_seconds() - t1;
        process += t1 - t0;
    }
    const double per_frame = (process + render) / kFrames;
    std::printf("particles%s: %d live, processing %.2f ms + drawing %.2f ms per frame = %.0f frames/s of one core\n",
                fade ? (spin ? " (fading, spinning)" : " (fading)") : "", count_particles(0), process / kFrames * 1e3, render / kFrames * 1e3, 1.0 / per_frame);
    game::world_hooks().shut();
    particle_remove_all();
}

// Sparse: the upper layers hold every second, third and fourth tile; dense:
// every layer covers the field.
void map_bench(game::Surface* target, bool dense) {
    constexpr int kTile = 16, kColumns = 80, kRows = 60, kFrames = 200;
    start_world(target);
    game::Surface* ground = picture(kTile, 0x2945, false);
    game::Surface* tiles[3] = {picture(kTile, 0x07E0, true), picture(kTile, 0x001F, true), picture(kTile, 0xF800, true)};
    for (int layer = 0; layer < 4; ++layer)
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) {
                // Layer 0 covers the field; the upper layers every second or third tile.
                if (!dense && layer > 0 && (r * kColumns + c) % (layer + 1) != 0) continue;
                Sprite* s = sprite_at(layer == 0 ? ground : tiles[layer - 1], c * kTile, r * kTile);
                s->order = layer + 1;
                s->layer = layer + 1;
            }
    int sprites = 0;
    for (Sprite* s = world::world().head; s != nullptr; s = s->next) ++sprites;
    game::Surface* lamp_picture = picture(kTile, 0xFFFF, true);
    for (int i = 0; i < 8; ++i) {
        Sprite* lamp = sprite_at(lamp_picture, 80 + pick(1100), 80 + pick(780));
        lamp->order = 5;
        lamp->light = 220;
        lamp->light_radius = 120;
    }
    map_view().light_level = 60;
    world::world().relight_flag = true;
    game::GameContext& g = game::game();
    double pass = 0;
    for (int f = 0; f < kFrames; ++f) {
        set_origin(world::world().origin_x, f % 600);
        set_origin(world::world().origin_y, (f / 2) % 460);
        const double t0 = cpu_seconds();
        game::world_hooks().prepare_render();
        game::clear(g.target, 0);
        game::world_hooks().draw();
        pass += cpu_seconds() - t0;
    }
    std::printf("map (%s): %d tile sprites in 4 layers + 8 lamps, lighting on, scrolling: render pass %.2f ms\n",
                dense ? "dense" : "sparse", sprites,
                pass / kFrames * 1e3);
    game::world_hooks().shut();
}

void route_bench() {
    constexpr int kRuns = 200;
    SearchArea area;
    area.width = area.height = 16;
    seed = 5;
    for (int i = 0; i < 200; ++i) {
        const int x = 32 + pick(960), y = 32 + pick(960);
        area.blockers.push_back({x, y, x + 16, y + 16});
    }
    std::vector<RoutePoint> route;
    bool found = false;
    const double t0 = cpu_seconds();
    for (int i = 0; i < kRuns; ++i) {
        route.clear();
        found = find_route(0, 0, 1016, 1016, 8, "nw n ne e se s sw w", area, route);
    }
    const double t = (cpu_seconds() - t0) / kRuns;
    std::printf("route: 1,024 x 1,024, step 8, 200 obstacles: %s, %zu points, %.3f ms per search\n",
                found ? "found" : "not found", route.size(), t * 1e3);
}

}  // namespace

// With an argument (particles, map or route) only that one runs.
int main(int argc, char** argv) {
    arena::init();
    game::Surface* target = game::surface_create(640, 480);
    const std::string only = argc > 1 ? argv[1] : "";
    if (only.empty() || only == "particles") {
        particles_bench(target, false, false);
        particles_bench(target, true, false);
        particles_bench(target, true, true);
    }
    if (only.empty() || only == "map") {
        map_bench(target, false);
        map_bench(target, true);
    }
    if (only.empty() || only == "route") route_bench();
    return 0;
}
