/*
 * Drives a running game. run_frame_loop pumps window messages and, between them, calls render_pass
 * when the render period plus any overrun has passed, and processing_step when the step period
 * has. render_pass draws into the back buffer through the world hooks and the game procedure, then
 * presents it. processing_step works out the frame delta, runs the world processing and sends the
 * procedure its timer message. The frame-rate overlay keeps a ring of 16 draw times and two capped
 * sample lists for the averages.
 */
#include "game/frame_loop.h"

#include <cstdio>
#include <cstdlib>

#include "game/cell_text.h"
#include "game/display.h"
#include "game/game_context.h"
#include "game/primitives.h"
#include "game/world_hooks.h"
#include "platform/clock.h"
#include "platform/window_system.h"
#include "ui/event_list.h"
#include "ui/message_queue.h"
#include "ui/window_record.h"

namespace zal::game {

namespace {

constexpr uint32_t kPaint = 15, kGameTimer = 275;

// Keeps at most 100 samples: a full list collapses to one entry holding its integer mean before
// the new value is added.
void add_sample(std::vector<uint32_t>& samples, uint32_t value) {
    if (samples.size() >= 100) {
        uint64_t sum = 0;
        for (uint32_t v : samples) sum += v;
        uint32_t average = static_cast<uint32_t>(sum / samples.size());
        samples.assign(1, average);
    }
    samples.push_back(value);
}

}  // namespace

int call_game_procedure(uint32_t message) {
    GameContext& g = game();
    ProcedureRef proc = procedure_ref(g.procedure);
    // No procedure answers 0, and procedure_result is left unchanged.
    if (!proc) return 0;
    int result = call_window_procedure(proc, g.window, message, 0, 0);
    if (!event_list_empty() && result != 0) result = dispatch_events(g.window, message, 0, 0);
    g.procedure_result = result;
    return result;
}

void update_fps_overlay() {
    GameContext& g = game();
    char text[96];
    std::snprintf(text, sizeof text, "%u/%lld/%2.2f fps", g.frame_rate, static_cast<long long>(g.elapsed_ms), g.delta);
    g.overlay_text = text;
    // Only plausible rates are sampled; the rate is 0 until the ring has filled.
    if (g.frame_rate > 0 && g.frame_rate < 16000) {
        add_sample(g.fps_samples, g.frame_rate);
        add_sample(g.step_samples, static_cast<uint32_t>(g.elapsed_ms));
    }
}

void draw_fps_overlay() {
    GameContext& g = game();
    uint32_t clock = tick_ms();
    std::u16string text(g.overlay_text.begin(), g.overlay_text.end());
    const std::vector<uint8_t>& glyphs = builtin_cell_font().glyphs;
    draw_cell_text(g.target, glyphs, text, 0, 1, g.height - 17, 1, 8);
    draw_cell_text(g.target, glyphs, text, 0, 0, g.height - 18, g.fps_colour, 8);
    g.frame_ring[g.frame_counter % 16] = clock;
    // Each slot is written every 16 frames, so the next slot holds the time from 15 draws ago. If
    // those 15 draws took 240 ms, the rate is 16000 / 240 = 66.
    uint32_t frame_time = g.frame_counter > 15 ? clock - g.frame_ring[(g.frame_counter + 1) % 16] : 1;
    if (frame_time == 0) frame_time = 1;
    g.frame_rate = 16000 / frame_time;
    ++g.frame_counter;
}

void render_pass() {
    GameContext& g = game();
    if (world_hooks().prepare_render) world_hooks().prepare_render();
    begin_scene();
    if (g.clear_and_render) {
        clear(g.target, g.clear_colour);
        if (world_hooks().draw) world_hooks().draw();
        if (world_hooks().draw_particles) world_hooks().draw_particles();
    }
    if (g.paint_callback && g.procedure != 0) call_game_procedure(kPaint);
    if (g.show_fps) {
        // The overlay text and samples are refreshed at most once a second, but the overlay is
        // drawn on every pass.
        if (tick_ms() - g.last_overlay > 999) {
            update_fps_overlay();
            g.last_overlay = tick_ms();
        }
        draw_fps_overlay();
    }
    end_scene();
}

void processing_step() {
    GameContext& g = game();
    double step_ms = g.ticks_per_ms > 0 ? static_cast<double>(g.step_period) / static_cast<double>(g.ticks_per_ms) : 0;
    if (step_ms == 0) step_ms = 1.0;
    double limit = shared_number("DELTALIMIT%");
    // Elapsed time in steps, capped by DELTALIMIT%. With a 20 ms step and 50 ms elapsed, delta is
    // 2.5, and anything above the limit of 10 set by g_init is cut to 10.
    double delta = static_cast<double>(g.elapsed_ms) / step_ms;
    if (delta > limit) delta = limit;
    if (delta != g.delta) {
        g.delta = delta;
        set_shared_number("DELTA%", delta);
    }
    uint32_t clock = tick_ms();
    if (world_hooks().process) world_hooks().process(clock);
    if (world_hooks().process_particles) world_hooks().process_particles(clock);
    // With period -1 the timer message goes out on every step and last_timer is never moved.
    if (g.timer_period == -1 || static_cast<int64_t>(clock - g.last_timer) >= g.timer_period) {
        if (g.timer_period != -1) g.last_timer = clock;
        if (g.procedure != 0) call_game_procedure(kGameTimer);
    }
}

void run_frame_loop(uint32_t limit_ms) {
    GameContext& g = game();
    // A message dispatched inside the loop may call g_mainloop again; that inner call returns at
    // once.
    if (g.in_loop) return;
    g.in_loop = true;
    const uint32_t start = tick_ms();
    int64_t threshold = std::llabs(g.step_period);
    int64_t seen_period = g.step_period;
    int64_t previous = perf_counter();
    // Zero makes the first render due right away.
    g.last_render = 0;
    for (;;) {
        uint32_t clock = tick_ms();
        int64_t counter = perf_counter();
        // If the counter ever runs backwards, both due times restart from now so they cannot
        // stall.
        if (counter < previous) g.last_step = g.last_render = counter;
        previous = counter;
        if (limit_ms != 0xFFFFFFFF && static_cast<uint32_t>(clock - start) >= limit_ms) break;
        if (g.window == 0 || !ws::is_window(g.window)) break;
        QueuedMessage m;
        // Timeout 0 while running, -1 while suspended.
        bool got = take_message(m, g.suspension == 0 ? 0 : -1);
        if (!got && ws::input_has_ended()) break;
        if (!got && g.suspension == 0 && g.active) {
            if (counter - g.last_render >= g.render_period + g.overrun) {
                g.last_render = counter;
                if (g.draw_mode != 0) render_pass();
            }
            if (counter - g.last_step >= threshold) {
                // A step period changed by g_speed is picked up only when the next step falls due
                // under the old threshold.
                if (g.step_period != seen_period) threshold = std::llabs(seen_period = g.step_period);
                g.elapsed_ms = (counter - g.last_step) / g.ticks_per_ms;
                double pps = shared_number("LIMITPPS%");
                if (pps != 0) {
                    // Overrun: milliseconds past LIMITPPS% turned back into ticks. It pushes the
                    // next render later.
                    double over = (static_cast<double>(g.elapsed_ms) - pps) * static_cast<double>(g.ticks_per_ms);
                    g.overrun = over > 0 ? static_cast<int64_t>(over) : 0;
                }
                g.last_step = counter;
                processing_step();
            }
            // Wait for a message until the next step or render is due, at
            // least a millisecond so that a virtual clock moves on.
            int64_t now = perf_counter();
            int64_t next = std::min(g.last_render + g.render_period + g.overrun, g.last_step + threshold);
            // Ticks rounded up to milliseconds: 25000 ticks at 10000 a millisecond wait 3 ms. A
            // wait that is already past becomes 1 ms through the clamp, and a long one at most
            // 1000 ms.
            int64_t wait = (next - now + g.ticks_per_ms - 1) / g.ticks_per_ms;
            if (limit_ms != 0xFFFFFFFF)
                wait = std::min<int64_t>(wait, static_cast<int64_t>(limit_ms) - static_cast<uint32_t>(tick_ms() - start));
            got = take_message(m, static_cast<int>(std::clamp<int64_t>(wait, 1, 1000)));
        }
        if (got) dispatch_message(m);
    }
    g.in_loop = false;
}

}  // namespace zal::game
