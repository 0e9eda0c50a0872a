// What a control's server library may do with windows and drawing: the
// runtime exports these with C names, as it exports the object model's
// helpers, so that a control made in a server library creates its window
// as a child of a form and paints on the device screen. Windows and
// device contexts are the window system's numbers: a made-up or destroyed
// one makes every call answer its failure result.
#pragma once
#include <cstdint>

extern "C" {

using zalwin_proc = intptr_t (*)(uint32_t window, uint32_t message, uintptr_t wparam, intptr_t lparam);

// A class of child windows; 1 also when the name is registered already
// with the same procedure.
int zalwin_register_class(const char* name, zalwin_proc proc);
// A visible child window of parent (client coordinates); 0 on failure.
uint32_t zalwin_create_child(const char* class_name, uint32_t parent, int x, int y, int width, int height);
int zalwin_destroy(uint32_t window);
int zalwin_is_window(uint32_t window);
int zalwin_move(uint32_t window, int x, int y, int width, int height);
int zalwin_show(uint32_t window, int show);
int zalwin_client_size(uint32_t window, int* width, int* height);
int zalwin_invalidate(uint32_t window);
// Gives the window the keyboard focus (a control takes it when tapped).
int zalwin_set_focus(uint32_t window);
intptr_t zalwin_default_proc(uint32_t window, uint32_t message, uintptr_t wparam, intptr_t lparam);
// Painting in answer to the paint message; 0 when there is nothing to paint.
uint32_t zalwin_begin_paint(uint32_t window);
void zalwin_end_paint(uint32_t window, uint32_t dc);

// Drawing; colours are red | green << 8 | blue << 16.
int zalwin_fill(uint32_t dc, int left, int top, int right, int bottom, uint32_t color);
int zalwin_frame(uint32_t dc, int left, int top, int right, int bottom, uint32_t color);
// The text centred in the rectangle, on a transparent background.
int zalwin_text(uint32_t dc, int left, int top, int right, int bottom, const char16_t* text, uint32_t length,
                uint32_t color);
}
