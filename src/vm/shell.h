// What the runtime asks of the handheld's shell (see shell.cpp for what
// each service does on Linux).
#pragma once
#include <cstddef>
#include <cstdint>

namespace zal::shell {

bool make_memory_available(size_t bytes);
uint32_t create_menu_bar(uint32_t window);          // 0: no menu bar
void show_menu_bar(uint32_t menu_bar, bool show);
void redraw_menu_bar(uint32_t menu_bar);
void handle_activation(uint32_t window, uint32_t wparam, uint32_t lparam, void* state_record);
void handle_setting_change(uint32_t window, uint32_t wparam, uint32_t lparam, void* state_record);
void lower_input_panel(uint32_t window);
// Flags 0x2 (hide the task bar) go full screen, 0x1 (show it) come back.
void set_full_screen(uint32_t window, uint32_t flags);

}  // namespace zal::shell
