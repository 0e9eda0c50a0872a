// The game display: g_init and g_shut, scenes, the frame loop and its
// settings, and the frame-rate statistics.
#include <cmath>

#include "game/cell_text.h"
#include "game/display.h"
#include "game/frame_loop.h"
#include "game/game_args.h"
#include "game/game_builtins.h"
#include "game/game_context.h"
#include "game/lifecycle.h"
#include "game/primitives.h"
#include "game/world_hooks.h"
#include "platform/arena.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/screen.h"
#include "platform/window_system.h"
#include "ui/menu_bar.h"
#include "ui/window_record.h"

namespace zal::game {

namespace {

// Seeds the first eight key slots in g_init; every later slot is zeroed first.
constexpr uint16_t kDefaultKeys[8] = {38, 40, 37, 39, 13, 32, 17, 16};

}  // namespace

// Runs the world hooks before anything is freed. It presents a last scene while still active, then
// frees every lock block never unlocked and releases the back buffer. Last, it puts the shared
// numbers back to their idle values.
void shut_display() {
    GameContext& g = game();
    if (world_hooks().clear_particles) world_hooks().clear_particles();
    if (world_hooks().shut) world_hooks().shut();
    g.procedure = 0;
    if (g.active) end_scene();
    builtin_cell_font().glyphs.clear();
    g.active = false;
    for (uint32_t block : g.lock_blocks) arena::free(arena::pointer_from(block));
    g.lock_blocks.clear();
    surface_release(g.back_buffer);
    g.back_buffer = nullptr;
    g.target = DrawContext{};
    g.window = 0;
    g.width = g.height = 0;
    set_shared_number("BUFFER%", 0);
    set_shared_number("BITSPERPIXEL%", 16);
    set_shared_number("FREQUENCY%", 60);
}

namespace {

// The built-in cell font, from Vgarom.fnt in the root folder.
void load_builtin_font() {
    CellFont& font = builtin_cell_font();
    std::string data;
    font.glyphs.clear();
    if (read_whole_file(resolve_path(root_folder() + "Vgarom.fnt"), data)) font.glyphs.assign(data.begin(), data.end());
}

// The milliseconds are cut to a whole number before scaling, so with 10000 ticks a millisecond
// 16.7 ms gives 160000 ticks.
int64_t ms_to_ticks(double ms) { return static_cast<int64_t>(ms) * game().ticks_per_ms; }

}  // namespace

// A second g_init shuts the running display first. Only a form window gets a back buffer, sized to
// the device screen whatever the width and height. With no back buffer the game stays inactive,
// but the step and render periods and BUFFER% are still set.
void bi_g_init(Node*) {
    ArgCells a(8);
    GameContext& g = game();
    if (g.window != 0) shut_display();
    uint32_t window = arg_u32(a[0]);
    double procedure = cell_number(&a[1]);
    int width = arg_int(a[2]), height = arg_int(a[3]), orientation = arg_int(a[4]);
    double step = cell_number(&a[5]), max_fps = cell_number(&a[6]);
    // At least 1, so the tick-to-millisecond divisions in the frame loop never divide by zero.
    g.ticks_per_ms = std::max<int64_t>(perf_frequency() / 1000, 1);
    WindowRecord* record = find_record(window);
    Screen& screen = device_screen();
    if (record != nullptr && record->kind == WindowKind::Form) {
        if (width <= 0 || height <= 0) width = screen.width, height = screen.height;
        ws::move_window(window, 0, 0, width, height, false);
        // Orientations 1 and 3 swap the stored game size after the window was moved with the
        // unswapped one.
        if (orientation == 1 || orientation == 3) std::swap(width, height);
        if (record->menu_bar != 0) show_menu_bar(record->menu_bar, false);
        ws::show_window(window, 5);
        ws::set_foreground_window(window);
        g.back_buffer = surface_create(screen.width, screen.height);
    }
    if (g.back_buffer != nullptr) {
        for (uint16_t& k : g.keys) k = 0;
        for (int i = 0; i < 8; ++i) g.keys[i] = kDefaultKeys[i];
        g.window = window;
        g.width = width;
        g.height = height;
        g.orientation = orientation;
        g.target = DrawContext{};
        begin_scene();
        // Without a procedure the engine clears and draws each frame itself (draw mode 1); with
        // one, mode 2 leaves clearing and the world drawing to the procedure.
        g.clear_and_render = procedure == 0;
        g.paint_callback = true;
        g.draw_mode = procedure != 0 ? 2 : 1;
        // -1 makes processing_step send the timer message on every step.
        g.timer_period = -1;
        g.last_timer = tick_ms();
        g.last_step = g.last_render = perf_counter();
        g.frame_counter = 0;
        g.elapsed_ms = 0;
        g.fps_samples.clear();
        g.step_samples.clear();
        g.run_limit = 0xFFFFFFFF;
        g.overrun = 0;
        g.procedure = procedure;
        set_shared_number("DELTALIMIT%", 10);
        g.clear_colour = 0;
        g.suspension = 0;
        g.gravity_period = g.motion_period = 5;
        g.collision_messages = false;
        if (world_hooks().clear_particles) world_hooks().clear_particles();
        if (world_hooks().reset) world_hooks().reset();
        g.active = true;
        // The game draws the whole window: no paint of the form covers it.
        ws::validate_rect(window, nullptr);
        // Shows a screen cleared to the clear colour before the first frame.
        begin_scene();
        clear(g.target, g.clear_colour);
        end_scene();
    }
    set_shared_number("LIMITPPS%", step);
    g.step_period = ms_to_ticks(step);
    // Ticks between renders: with 10000 ticks a millisecond and max_fps 60, floor(10000000 / 60) =
    // 166666. A zero rate gives 0, so a render can be due on every pass.
    g.render_period = max_fps != 0 ? static_cast<int64_t>(std::floor(static_cast<double>(g.ticks_per_ms) * 1000 / max_fps)) : 0;
    set_shared_number("BUFFER%", g.back_buffer != nullptr ? g.back_buffer->handle : 0);
    load_builtin_font();
}

void bi_g_shut(Node*) {
    ArgCells a(1);
    shut_display();
}

void bi_g_mainloop(Node*) {
    ArgCells a(1);
    run_frame_loop(arg_u32(a[0]));
}

void bi_g_width(Node*) { push_number(game().width); }
void bi_g_height(Node*) { push_number(game().height); }

void bi_g_beginscene(Node*) { begin_scene(); }
void bi_g_update(Node*) { end_scene(); }

void bi_g_updaterect(Node*) {
    ArgCells a(4);
    Rect r{arg_int(a[0]), arg_int(a[1]), arg_int(a[2]), arg_int(a[3])};
    end_scene(&r);
}

void bi_g_draw(Node*) {
    if (game().active) render_pass();
}

void bi_g_speed(Node*) {
    ArgCells a(1);
    game().step_period = ms_to_ticks(cell_number(&a[0]));
}

// Mode 2 turns off clearing and world drawing, mode 3 the paint call. The frame loop skips render
// passes when the mode is 0.
void bi_g_autodraw(Node*) {
    ArgCells a(1);
    GameContext& g = game();
    g.draw_mode = arg_int(a[0]);
    g.clear_and_render = g.draw_mode != 2;
    g.paint_callback = g.draw_mode != 3;
}

void bi_g_setproc(Node*) {
    ArgCells a(1);
    game().procedure = cell_number(&a[0]);
}

void bi_showfps(Node*) {
    ArgCells a(2);
    game().show_fps = cell_number(&a[0]) != 0;
    game().fps_colour = arg_colour(a[1]);
}

void bi_fps(Node*) { push_number(game().frame_rate); }

namespace {
// The mean is taken in integers before the conversion, so samples 10, 10 and 11 give 10. No
// samples give 0.
double mean(const std::vector<uint32_t>& samples) {
    if (samples.empty()) return 0;
    uint64_t sum = 0;
    for (uint32_t v : samples) sum += v;
    return static_cast<double>(sum / samples.size());
}
}  // namespace

void bi_avgfps(Node*) { push_number(mean(game().fps_samples)); }
void bi_avgpps(Node*) { push_number(mean(game().step_samples)); }
void bi_g_updatefps(Node*) { update_fps_overlay(); }
void bi_g_drawfps(Node*) { draw_fps_overlay(); }
// Any non-zero suspension stops the frame loop's steps and renders until g_resume.
void bi_g_suspend(Node*) {
    pause_game_sound();
    game().suspension = 2;
}

// Brings the game window forward again at the stored game size.
void bi_g_resume(Node*) {
    GameContext& g = game();
    if (g.window != 0) {
        ws::set_foreground_window(g.window);
        ws::move_window(g.window, 0, 0, g.width, g.height, false);
    }
    resume_game_sound();
    g.suspension = 0;
}

}  // namespace zal::game
