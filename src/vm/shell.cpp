// Shell services: memory requests succeed, the rest is inert.
#include "vm/shell.h"

namespace zal::shell {

bool make_memory_available(size_t) { return true; }
uint32_t create_menu_bar(uint32_t) { return 0; }
void show_menu_bar(uint32_t, bool) {}
void redraw_menu_bar(uint32_t) {}
void handle_activation(uint32_t, uint32_t, uint32_t, void*) {}
void handle_setting_change(uint32_t, uint32_t, uint32_t, void*) {}
void lower_input_panel(uint32_t) {}
void set_full_screen(uint32_t, uint32_t) {}

}  // namespace zal::shell
