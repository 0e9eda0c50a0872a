// Shell services on Linux. Memory is refused only for a request larger
// than the machine's memory and swap together, which could never be met;
// full-screen mode makes the desktop window cover the desktop's panels.
// The menu bar is the window system's own (ui/menu_bar), and Linux has no
// input panel and no shell state to keep across activation, so those
// services do nothing here.
#include "vm/shell.h"

#include <sys/sysinfo.h>

#include "platform/screen_input.h"

namespace zal::shell {

namespace {
constexpr uint32_t kShowTaskBar = 0x1, kHideTaskBar = 0x2;
}

bool make_memory_available(size_t bytes) {
    struct sysinfo info {};
    if (sysinfo(&info) != 0) return true;
    unsigned long long total = (static_cast<unsigned long long>(info.totalram) + info.totalswap) * info.mem_unit;
    return bytes <= total;
}

uint32_t create_menu_bar(uint32_t) { return 0; }
void show_menu_bar(uint32_t, bool) {}
void redraw_menu_bar(uint32_t) {}
void handle_activation(uint32_t, uint32_t, uint32_t, void*) {}
void handle_setting_change(uint32_t, uint32_t, uint32_t, void*) {}
void lower_input_panel(uint32_t) {}

void set_full_screen(uint32_t, uint32_t flags) {
    if (flags & kHideTaskBar) set_desktop_full_screen(true);
    else if (flags & kShowTaskBar) set_desktop_full_screen(false);
}

}  // namespace zal::shell
