/*
 * Shows a message box as a modal window on the device screen and returns the id of the chosen
 * button. show_message_box_window sizes the box from the wrapped text and the button row, attaches
 * a BoxState, and creates one push button per result of the box type. It then disables the owner
 * and pumps messages itself until box_proc or handle_key sets a result, the box goes or input
 * ends. ScreenMessageBox, once installed as the backend, hands each call to this window, to
 * another backend, to a desktop box or to the default result.
 */
#include "ui/message_box_window.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gdi.h"
#include "platform/message_box.h"
#include "platform/screen.h"
#include "platform/screen_input.h"
#include "platform/text.h"
#include "platform/window_system.h"
#include "ui/control_common.h"
#include "ui/message_queue.h"
#include "ui/window_builtins.h"

namespace zal {

using namespace ws;
using namespace controls;

namespace {

constexpr const char* kClassName = "zal_message_box";
constexpr int kMargin = 8, kIconSize = 18, kButtonWidth = 56, kButtonHeight = 20, kButtonGap = 6;

struct ButtonSpec {
    int result;
    const char16_t* label;
};

// The low four bits choose the buttons, in left-to-right order; any other value shows OK alone.
std::vector<ButtonSpec> buttons_of(unsigned type) {
    switch (type & 0xF) {
        case MB_OKCANCEL: return {{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}};
        case MB_ABORTRETRYIGNORE: return {{IDABORT, u"Abort"}, {IDRETRY, u"Retry"}, {IDIGNORE, u"Ignore"}};
        case MB_YESNOCANCEL: return {{IDYES, u"Yes"}, {IDNO, u"No"}, {IDCANCEL, u"Cancel"}};
        case MB_YESNO: return {{IDYES, u"Yes"}, {IDNO, u"No"}};
        case MB_RETRYCANCEL: return {{IDRETRY, u"Retry"}, {IDCANCEL, u"Cancel"}};
        default: return {{IDOK, u"OK"}};
    }
}

// The icon: a coloured square with its sign.
struct IconSpec {
    uint32_t color;
    const char16_t* sign;
};

// Bits 4 to 7 choose the icon; false means no icon, so the text starts at the margin.
bool icon_of(unsigned type, IconSpec& icon) {
    switch (type & 0xF0) {
        case MB_ICONSTOP: icon = {0x0000C0, u"X"}; return true;
        case MB_ICONQUESTION: icon = {0x800000, u"?"}; return true;
        case MB_ICONWARNING: icon = {0x00A0E0, u"!"}; return true;
        case MB_ICONINFORMATION: icon = {0x800000, u"i"}; return true;
        default: return false;
    }
}

struct BoxState : WindowExtra {
    unsigned type = 0;
    std::u16string text;
    Rect text_rect;
    int escape_result = 0;   // 0: Escape and the close do nothing
    // Nonzero ends the modal loop with this id.
    int result = 0;
    // Created and finally deleted by show_message_box_window, after the box window is destroyed.
    uint32_t font = 0;
};

BoxState* state_of(Handle w) {
    Window* win = find_window(w);
    return win ? dynamic_cast<BoxState*>(win->extra.get()) : nullptr;
}

intptr_t box_proc(Handle w, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    BoxState* s = state_of(w);
    // Messages that come before the state is attached, such as those sent during create_window, go
    // to the default procedure.
    if (!s) return def_window_proc(w, message, wparam, lparam);
    switch (message) {
        case WM_PAINT: {
            gdi::PaintInfo info;
            gdi::Handle dc = gdi::begin_paint(w, info);
            gdi::select_object(dc, s->font);
            gdi::set_bk_mode(dc, gdi::TRANSPARENT);
            if (IconSpec icon; icon_of(s->type, icon)) {
                Rect square{kMargin, kMargin, kMargin + kIconSize, kMargin + kIconSize};
                gdi::fill_solid(dc, square, icon.color);
                gdi::set_text_color(dc, 0xFFFFFF);
                gdi::draw_text(dc, icon.sign, square, gdi::DT_SINGLELINE | gdi::DT_CENTER | gdi::DT_VCENTER);
                gdi::set_text_color(dc, 0);
            }
            Rect text = s->text_rect;
            gdi::draw_text(dc, s->text, text, gdi::DT_WORDBREAK | gdi::DT_NOPREFIX);
            gdi::end_paint(w, dc);
            return 0;
        }
        case WM_CLOSE:
            // A close gives the escape result when the box has one; otherwise the box stays open.
            if (s->escape_result) s->result = s->escape_result;
            return 0;
        case WM_COMMAND:
            // Only clicks from buttons whose ids lie between IDOK and IDNO set the result.
            if (high_word(wparam) == BN_CLICKED && low_word(wparam) >= IDOK && low_word(wparam) <= IDNO)
                s->result = static_cast<int>(low_word(wparam));
            return 0;
        default: return def_window_proc(w, message, wparam, lparam);
    }
}

void register_box_class() {
    register_control_classes();
    // find_class makes later calls do nothing after the first registration.
    if (find_class(kClassName)) return;
    WindowClass cls;
    cls.name = kClassName;
    cls.proc = box_proc;
    register_class(cls);
}

// Height of the wrapped text in a column of the given width.
int text_height(uint32_t font, const std::u16string& text, int width) {
    gdi::Handle dc = gdi::get_dc(0);
    gdi::select_object(dc, font);
    Rect r{0, 0, width, 0};
    // DT_CALCRECT measures without drawing, and the returned height is that of the wrapped text.
    int height = gdi::draw_text(dc, text, r, gdi::DT_WORDBREAK | gdi::DT_NOPREFIX | gdi::DT_CALCRECT);
    gdi::release_dc(0, dc);
    return height;
}

// Enter, Escape and the arrows between the buttons; true when handled.
bool handle_key(Handle box, BoxState& s, const std::vector<Handle>& buttons, uintptr_t key) {
    // Works from the focused window. When focus is off the buttons, Enter and the arrows change
    // nothing, but the key is still consumed.
    auto focused = std::find(buttons.begin(), buttons.end(), get_focus());
    switch (key) {
        case VK_RETURN:
            // Enter takes the focused button's id at once, without going through WM_COMMAND.
            if (focused != buttons.end()) s.result = static_cast<int>(find_window(*focused)->id);
            return true;
        // Escape goes through WM_CLOSE, so it follows escape_result just as a close does.
        case VK_ESCAPE: send_message(box, WM_CLOSE, 0, 0); return true;
        case VK_LEFT:
        case VK_RIGHT: {
            if (focused == buttons.end()) return true;
            auto index = static_cast<size_t>(focused - buttons.begin());
            // The arrows wrap around. Example with three buttons: left from index 0 gives
            // (0+3-1)%3 = 2, the last button.
            index = key == VK_LEFT ? (index + buttons.size() - 1) % buttons.size() : (index + 1) % buttons.size();
            set_focus(buttons[index]);
            return true;
        }
        default: return false;
    }
}

// True when window is the box or lies inside it through its chain of parents.
bool inside(Handle window, Handle box) {
    for (Handle w = window; w; w = get_parent(w))
        if (w == box) return true;
    return false;
}

// Number of box loops now running, so a nested box can tell that another is up.
int g_boxes_shown = 0;

class ScreenMessageBox : public MessageBoxBackend {
public:
    int show(std::string_view title, std::string_view text, unsigned type) override {
        start_screen_input();
        // Opening the screen may have put the scripted answers in place.
        if (message_box_backend() != this) return message_box(title, text, type);
        // Without an input source, the desktop backend shows the box when there is one; otherwise
        // the default button's result is returned and nothing is shown.
        if (!input_source()) {
            MessageBoxBackend* desktop = windowed_message_box();
            return desktop ? desktop->show(title, text, type) : default_button_result(type);
        }
        return show_message_box_window(title, text, type);
    }
};

}  // namespace

int show_message_box_window(std::string_view title, std::string_view text, unsigned type) {
    register_box_class();
    const Screen& screen = device_screen();
    std::vector<ButtonSpec> specs = buttons_of(type);
    int fallback = default_button_result(type);
    auto state = std::make_unique<BoxState>();
    BoxState& s = *state;
    s.type = type;
    s.text = utf8_to_wide(text);
    s.font = default_window_font();
    for (const ButtonSpec& b : specs)
        if (b.result == IDCANCEL) s.escape_result = IDCANCEL;
    if (specs.size() == 1) s.escape_result = specs[0].result;

    // Row width is the buttons plus the gaps between them. Example: 3 buttons give 3*62-6 = 180.
    int row = static_cast<int>(specs.size()) * (kButtonWidth + kButtonGap) - kButtonGap;
    // At least 200 wide and at most the screen width less 8. Example: a row of 180 plus margins
    // gives 196, raised to 200.
    int width = std::min(screen.width - 8, std::max(200, row + 2 * kMargin));
    IconSpec icon;
    int text_left = kMargin + (icon_of(type, icon) ? kIconSize + kMargin : 0);
    // Both the text column and the button row treat width - 2 as the inside width.
    int text_width = width - 2 - text_left - kMargin;
    int body = std::max(text_height(s.font, s.text, text_width), icon_of(type, icon) ? kIconSize : 0);
    // Caption, a 1-pixel line, margins, body and button row, capped at the screen height less 8.
    // When capped, text_rect keeps only the room left above the buttons.
    int height = std::min(screen.height - 8, kCaptionHeight + 1 + kMargin + body + kMargin + kButtonHeight + kMargin);
    int client_height = height - kCaptionHeight - 1;
    s.text_rect = Rect{text_left, kMargin, text_left + text_width, client_height - kButtonHeight - 2 * kMargin};

    Handle owner = get_active_window();
    // Centred on the screen, with its top at 0 or lower.
    Handle box = create_window(0, kClassName, utf8_to_wide(title), WS_POPUP | WS_CAPTION, (screen.width - width) / 2,
                               std::max(0, (screen.height - height) / 2), width, height, 0, 0, owner);
    if (!box) {
        // The state never reaches a window, so its font is deleted here.
        gdi::delete_object(s.font);
        return fallback;
    }
    // The font handle is kept apart because the state is moved into the window, and the font is
    // deleted only after the window is destroyed.
    uint32_t font = s.font;
    find_window(box)->extra = std::move(state);
    std::vector<Handle> buttons;
    int x = (width - 2 - row) / 2;
    Handle focus = 0;
    for (const ButtonSpec& b : specs) {
        // The default button is styled as the default and gets the focus.
        uint32_t style = WS_CHILD | WS_VISIBLE | (b.result == fallback ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        Handle h = create_window(0, "BUTTON", b.label, style, x, client_height - kMargin - kButtonHeight, kButtonWidth,
                                 kButtonHeight, box, static_cast<uint32_t>(b.result));
        send_message(h, WM_SETFONT, font, 0);
        buttons.push_back(h);
        if (b.result == fallback) focus = h;
        x += kButtonWidth + kButtonGap;
    }
    // The owner is disabled while the box is up and enabled again afterwards.
    if (owner) enable_window(owner, false);
    show_window(box, SW_SHOW);
    set_foreground_window(box);
    set_focus(focus);
    int result = fallback;
    ++g_boxes_shown;
    // Ends on a result, when the box's state is gone (the box was destroyed meanwhile), or when
    // input ends, which leaves the default button's result.
    for (;;) {
        BoxState* live = state_of(box);
        if (!live) break;
        if (live->result) {
            result = live->result;
            break;
        }
        QueuedMessage m;
        if (take_message(m, -1)) {
            // Keys are offered to handle_key before dispatch, whatever window they are aimed at.
            if (m.message == WM_KEYDOWN && handle_key(box, *live, buttons, m.wparam)) continue;
            // A box raised while another is up (say, by an error in a
            // window's painting) paints only itself: painting the others
            // again could raise the same box without end.
            if (m.message == WM_PAINT && g_boxes_shown > 1 && !inside(m.window, box)) {
                validate_rect(m.window, nullptr);
                continue;
            }
            dispatch_message(m);
        }
        if (input_has_ended()) break;
    }
    --g_boxes_shown;
    // The owner is enabled and activated again only if it still exists.
    if (owner && is_window(owner)) {
        enable_window(owner, true);
        set_active_window(owner);
    }
    destroy_window(box);
    // The font is deleted after the box, so no window is still using it.
    gdi::delete_object(font);
    return result;
}

void install_screen_message_box() {
    // One static backend object serves the whole process.
    static ScreenMessageBox box;
    set_message_box_backend(&box);
}

}  // namespace zal
