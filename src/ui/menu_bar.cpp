/*
 * Builds the bar of buttons each form gets at the bottom of the screen. The bar is a popup window
 * owned by the form, with its buttons in a BarState held in the window's extra slot. The add
 * functions append a button, lay out all of them left to right and repaint. A press on a button
 * with a popup opens that menu at once. Any other button is highlighted, and a release over the
 * same button posts WM_COMMAND with its id to the form.
 */
#include "ui/menu_bar.h"

#include <algorithm>
#include <vector>

#include "platform/gdi.h"
#include "platform/screen.h"
#include "ui/menus.h"
#include "ui/standard_images.h"

namespace zal {

using namespace ws;

namespace {

struct BarButton {
    std::u16string text;
    int image = -2;
    uint32_t bitmap = 0;
    uint32_t id = 0;
    uint32_t popup = 0;
    bool separator = false;
    Rect place;
};

struct BarState : WindowExtra {
    Handle form = 0;
    std::vector<BarButton> buttons;
    // Index of the highlighted button, or -1 when none.
    int pressed = -1;
};

BarState* bar_of(Handle window) {
    Window* w = find_window(window);
    return w ? dynamic_cast<BarState*>(w->extra.get()) : nullptr;
}

// Widths: 6 for a separator, 22 for an image button, and text width plus 14 otherwise. Text
// measuring 30 pixels gives a 44-pixel button. Buttons start at x = 2 and sit 2 pixels inside the
// bar's top and bottom.
void layout(Handle bar) {
    BarState* b = bar_of(bar);
    if (!b) return;
    gdi::Handle dc = gdi::get_dc(bar);
    int x = 2;
    for (BarButton& button : b->buttons) {
        int width = button.separator ? 6 : button.text.empty() ? 22 : gdi::text_extent(dc, button.text).cx + 14;
        button.place = Rect{x, 2, x + width, kMenuBarHeight - 2};
        x += width;
    }
    gdi::release_dc(bar, dc);
}

// The bar is filled with the button face colour, with a one-pixel shadow line along its top.
// Separators draw a one-pixel vertical line.
void paint_bar(Handle bar) {
    gdi::PaintInfo info;
    gdi::Handle dc = gdi::begin_paint(bar, info);
    Rect r = client_rect(bar);
    gdi::fill_solid(dc, r, gdi::kColorButtonFace);
    gdi::fill_solid(dc, Rect{0, 0, r.right, 1}, gdi::kColorShadow);
    gdi::set_bk_mode(dc, gdi::TRANSPARENT);
    if (BarState* b = bar_of(bar))
        for (size_t i = 0; i < b->buttons.size(); ++i) {
            const BarButton& button = b->buttons[i];
            if (button.separator) {
                gdi::fill_solid(dc, Rect{button.place.left + 2, 5, button.place.left + 3, kMenuBarHeight - 5}, gdi::kColorShadow);
                continue;
            }
            bool pressed = b->pressed == static_cast<int>(i);
            if (pressed) gdi::fill_solid(dc, button.place, gdi::kColorHighlight);
            gdi::set_text_color(dc, pressed ? gdi::kColorHighlightText : gdi::kColorText);
            Rect text = button.place;
            // A standard image is centred in its place. When draw_standard_image answers false,
            // the button falls through to a placeholder square.
            if (button.text.empty() && button.bitmap == 0 &&
                draw_standard_image(dc, button.image, button.place.left + (button.place.width() - kStandardImageSize) / 2,
                                    button.place.top + (button.place.height() - kStandardImageSize) / 2))
                continue;
            // An image of a program's own bitmap, or beyond the standard list.
            std::u16string label = button.text.empty() ? u"\u25A0" : button.text;
            gdi::draw_text(dc, label, text, gdi::DT_SINGLELINE | gdi::DT_VCENTER | gdi::DT_CENTER);
        }
    gdi::end_paint(bar, dc);
}

// Separators are never hit; -1 when no button is under the point.
int button_at(BarState* b, int x, int y) {
    for (size_t i = 0; i < b->buttons.size(); ++i)
        if (!b->buttons[i].separator && b->buttons[i].place.contains(x, y)) return static_cast<int>(i);
    return -1;
}

intptr_t bar_proc(Handle bar, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    switch (message) {
        case WM_PAINT: paint_bar(bar); return 0;
        case WM_LBUTTONDOWN: {
            BarState* b = bar_of(bar);
            if (!b) return 0;
            // Open popup menus are closed first. A popup button opens its menu at the bar's screen
            // position plus the button's left edge. It does not stay pressed, so the release posts
            // nothing.
            close_popup_menus();
            b->pressed = button_at(b, signed_low(lparam), signed_high(lparam));
            invalidate_rect(bar, nullptr, false);
            if (b->pressed >= 0 && b->buttons[b->pressed].popup) {
                const BarButton& button = b->buttons[b->pressed];
                Rect r = window_rect(bar);
                b->pressed = -1;
                open_popup_menu(button.popup, b->form, r.left + button.place.left, r.top);
            }
            return 0;
        }
        case WM_LBUTTONUP: {
            BarState* b = bar_of(bar);
            if (!b || b->pressed < 0) return 0;
            int index = b->pressed;
            b->pressed = -1;
            invalidate_rect(bar, nullptr, false);
            if (button_at(b, signed_low(lparam), signed_high(lparam)) == index)
                post_message(b->form, WM_COMMAND, b->buttons[index].id & 0xFFFF, 0);
            return 0;
        }
        default: return def_window_proc(bar, message, wparam, lparam);
    }
}

// Registered once per process.
void register_bar_class() {
    static bool done = false;
    if (done) return;
    done = true;
    WindowClass cls;
    cls.name = "zal_menu_bar";
    cls.proc = bar_proc;
    cls.background = gdi::kColorButtonFace;
    register_class(cls);
}

}  // namespace

// The bar spans the screen width along its bottom edge. It is not visible until show_menu_bar
// shows it.
Handle create_menu_bar(Handle form) {
    register_bar_class();
    const Screen& s = device_screen();
    Handle bar = create_window(0, "zal_menu_bar", u"", WS_POPUP, 0, s.height - kMenuBarHeight, s.width, kMenuBarHeight, 0, 0, form);
    if (!bar) return 0;
    auto state = std::make_unique<BarState>();
    state->form = form;
    find_window(bar)->extra = std::move(state);
    return bar;
}

void show_menu_bar(Handle bar, bool show) {
    // Handles that are not menu bars are ignored, including 0 from a failed create_menu_bar. When
    // shown, the bar is brought to the top so the form does not cover it.
    if (!bar_of(bar)) return;
    show_window(bar, show ? SW_SHOWNA : SW_HIDE);
    if (show) bring_to_top(bar);
}

void add_menu_bar_text_button(Handle bar, const std::u16string& text, uint32_t id, uint32_t popup) {
    BarState* b = bar_of(bar);
    if (!b) return;
    BarButton button;
    button.text = text;
    button.id = id;
    button.popup = popup;
    b->buttons.push_back(button);
    layout(bar);
    invalidate_rect(bar, nullptr, true);
}

void add_menu_bar_image_button(Handle bar, int image, uint32_t id, bool separator, uint32_t bitmap) {
    BarState* b = bar_of(bar);
    if (!b) return;
    BarButton button;
    button.image = image;
    button.bitmap = bitmap;
    button.id = id;
    button.separator = separator;
    b->buttons.push_back(button);
    layout(bar);
    invalidate_rect(bar, nullptr, true);
}

bool is_menu_bar(Handle window) { return bar_of(window) != nullptr; }

}  // namespace zal
