// The progress display of a load: the status window's bar logic and the
// LOAD.ZAL program's UPDATE procedure.
#include <climits>
#include <string>
#include "host/loader.h"
#include "host/loader_internal.h"
#include "host/settings.h"
#include "platform/paths.h"
#include "ui/status_window.h"
#include "vm/app_record.h"

namespace zal {

namespace {

struct StatusWindow {
    bool exists = false;
    bool enabled = true;
    bool shown = false;
    std::string text;
    long position = 0;
    long total = 0;
    int tenth = 0;
    long redraw_from = 0;   // with this total, the first position that draws a longer bar
};

StatusWindow g_status;
App* g_load_program = nullptr;

void call_update(int what, const char* text, long position, long total) {
    if (g_load_program == nullptr || !app_is_loaded(g_load_program)) return;
    Node* update = find_procedure_start(g_load_program, "UPDATE");
    if (update == nullptr) return;
    call_procedure(g_load_program, update,
                   {{static_cast<double>(what)}, {0, text}, {static_cast<double>(position)},
                    {static_cast<double>(total)}},
                   nullptr);
}

}  // namespace

int progress_tenth(long position, long total) {
    if (total == 0) return 0;
    return 1 + static_cast<int>(10.0 * static_cast<double>(position) / static_cast<double>(total));
}

void begin_progress_display(const std::string& path_shown) {
    std::string load_zal = root_file("LOAD.ZAL");
    if (g_command_line_program && path_exists(load_zal)) {
        g_command_line_program = false;
        App* loaded = load_program(load_zal.c_str(), nullptr, false, kRunTopLevel);
        g_command_line_program = true;
        // LOAD.ZAL serves only while it is the progress display.
        if (loaded != nullptr) forget_loaded_program(loaded);
        g_load_program = loaded;
    } else if (!g_settings.quiet) {
        g_status = StatusWindow{};
        g_status.exists = true;
        open_status_window();
    }
    call_update(1, path_shown.c_str(), 0, 0);
}

void end_progress_display() {
    g_status = StatusWindow{};
    close_status_window();
    if (g_load_program != nullptr) {
        call_update(2, nullptr, 0, 0);
        if (app_is_loaded(g_load_program)) app_free(g_load_program);
        g_load_program = nullptr;
    }
}

// The first position whose tenth is above `tenth`, or LONG_MAX.
long first_position_above(int tenth, long total) {
    if (total <= 0 || tenth > 10) return LONG_MAX;
    // The tenth of p is 1 + 10p/total: it first exceeds `tenth` near tenth*total/10.
    long position = static_cast<long>(static_cast<double>(tenth) * static_cast<double>(total) / 10.0);
    if (position < 0) position = 0;
    while (progress_tenth(position, total) <= tenth) ++position;
    while (position > 0 && progress_tenth(position - 1, total) > tenth) --position;
    return position;
}

// Called for every token and node of a load: the common case (no text, a
// position that does not lengthen the bar, no LOAD program) returns at once.
void report_progress(const char* text, long position, long total) {
    if (text == nullptr && g_load_program == nullptr &&
        (!g_status.exists || (total == g_status.total && position < g_status.redraw_from)))
        return;
    if (!g_settings.quiet && g_status.exists && g_status.enabled) {
        int tenth = progress_tenth(position, total);
        if (text != nullptr || tenth > g_status.tenth || total != g_status.total) {
            if (text != nullptr) g_status.text = text;
            g_status.position = position;
            g_status.total = total;
            if (text != nullptr || tenth > g_status.tenth) {
                g_status.tenth = tenth;
                g_status.shown = true;   // the window shows on its first redraw
                update_status_window(text, tenth);
            }
            g_status.redraw_from = first_position_above(g_status.tenth, total);
        }
    }
    call_update(3, text, position, total);
}

}  // namespace zal
