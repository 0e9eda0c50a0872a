// Push buttons, check boxes, radio buttons and group boxes.
#include "ui/control_common.h"

namespace zal::controls {

using namespace ws;

namespace {

// check holds 0, 1 or 2 (the third state of three-state boxes). pressed draws a push button
// sunken. tracking is true from a stylus press until its release.
struct ButtonState : WindowExtra {
    int check = 0;
    bool pressed = false;   // stylus down inside
    bool tracking = false;
};

// The state is created on first use. If extra holds some other type, the cast gives null and
// button_proc answers 0 to everything.
ButtonState* state_of(Handle w) {
    Window* win = find_window(w);
    if (!win) return nullptr;
    if (!win->extra) win->extra = std::make_unique<ButtonState>();
    return dynamic_cast<ButtonState*>(win->extra.get());
}

uint32_t kind_of(Handle w) {
    Window* win = find_window(w);
    // The kind is the low four bits of the style; a missing window gives 0, which is
    // BS_PUSHBUTTON.
    return win ? win->style & BS_TYPEMASK : 0;
}

bool is_check(uint32_t kind) { return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE || kind == BS_AUTO3STATE; }
bool is_radio(uint32_t kind) { return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON; }

void paint(Handle w) {
    Window* win = find_window(w);
    ButtonState* s = state_of(w);
    if (!win || !s) return;
    uint32_t kind = kind_of(w);
    // Every kind that is not a check box, radio button or group box is drawn as a push button,
    // including BS_DEFPUSHBUTTON.
    bool push = !is_check(kind) && !is_radio(kind) && kind != BS_GROUPBOX;
    ControlPaint p = begin_control_paint(w, push ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC,
                                         push ? gdi::kColorButtonFace : gdi::kColorWindow);
    Rect r = p.rect;
    bool focused = get_focus() == w;
    if (push) {
        if (s->pressed) gdi::fill_solid(p.dc, r, gdi::kColorShadow);
        gdi::frame_rect(p.dc, r, 0);
        // The default push button gets a second frame one pixel inside the first.
        if (kind == BS_DEFPUSHBUTTON) gdi::frame_rect(p.dc, Rect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, 0);
        if (s->pressed) gdi::set_text_color(p.dc, gdi::kColorHighlightText);
        Rect text = r;
        gdi::draw_text(p.dc, win->text, text, gdi::DT_SINGLELINE | gdi::DT_VCENTER | gdi::DT_CENTER);
        if (focused) draw_focus_rect(p.dc, Rect{r.left + 3, r.top + 3, r.right - 3, r.bottom - 3});
    } else if (kind == BS_GROUPBOX) {
        gdi::TextSize size = gdi::text_extent(p.dc, win->text);
        // The frame starts half a text height down so the caption sits across its top line.
        int line = size.cy / 2;
        gdi::frame_rect(p.dc, Rect{r.left, r.top + line, r.right, r.bottom}, gdi::kColorShadow);
        if (!win->text.empty()) {
            // The line behind the caption is erased with the background begin_control_paint
            // settled on, leaving two pixels of space on each side of the text drawn at left + 8.
            gdi::fill_solid(p.dc, Rect{r.left + 6, r.top, r.left + 10 + size.cx, r.top + size.cy}, p.background);
            gdi::text_out(p.dc, r.left + 8, r.top, win->text);
        }
    } else {
        // The 12-pixel mark is centred vertically; for example, a height of 20 puts its top at
        // r.top + 4.
        int box = 12, top = r.top + (r.height() - box) / 2;
        Rect mark{r.left + 1, top, r.left + 1 + box, top + box};
        gdi::fill_solid(p.dc, mark, gdi::kColorWindow);
        if (is_radio(kind)) {
            // A round mark drawn as an octagon.
            gdi::fill_solid(p.dc, mark, p.background);
            static const char* kCircle[12] = {"    xxxx    ", "  xx    xx  ", " x        x ", " x        x ",
                                              "x          x", "x          x", "x          x", "x          x",
                                              " x        x ", " x        x ", "  xx    xx  ", "    xxxx    "};
            // Each 'x' in the 12 by 12 pattern becomes one black pixel at the same offset inside
            // the mark.
            for (int y = 0; y < 12; ++y)
                for (int x = 0; x < 12; ++x)
                    if (kCircle[y][x] == 'x') gdi::set_pixel(p.dc, mark.left + x, mark.top + y, 0);
            // The chosen state is a 4 by 4 dot in the middle of the ring.
            if (s->check) gdi::fill_solid(p.dc, Rect{mark.left + 4, mark.top + 4, mark.left + 8, mark.top + 8}, 0);
        } else {
            gdi::frame_rect(p.dc, mark, 0);
            if (s->check) {
                // The tick is two strokes with a two-pixel pen; the old pen is selected back in
                // before the new one is deleted.
                gdi::Handle pen = gdi::create_pen(gdi::PS_SOLID, 2, 0);
                gdi::Handle old = gdi::select_object(p.dc, pen);
                gdi::move_to(p.dc, mark.left + 3, mark.top + 6);
                gdi::line_to(p.dc, mark.left + 5, mark.top + 9);
                gdi::line_to(p.dc, mark.left + 10, mark.top + 3);
                gdi::select_object(p.dc, old);
                gdi::delete_object(pen);
            }
        }
        Rect text{mark.right + 4, r.top, r.right, r.bottom};
        gdi::draw_text(p.dc, win->text, text, gdi::DT_SINGLELINE | gdi::DT_VCENTER);
        if (focused) {
            gdi::TextSize size = gdi::text_extent(p.dc, win->text);
            int ty = r.top + (r.height() - size.cy) / 2;
            // The dotted box hugs the caption with two pixels to spare but never extends past the
            // control's right edge.
            draw_focus_rect(p.dc, Rect{text.left - 2, ty, std::min(r.right, text.left + size.cx + 2), ty + size.cy});
        }
    }
    end_control_paint(w, p);
}

// Auto radio buttons clear the others of their group: the siblings
// between the group's first button (WS_GROUP) and the next group.
void check_radio_in_group(Handle w) {
    Window* win = find_window(w);
    if (!win || !win->parent) return;
    Window* parent = find_window(win->parent);
    const auto& siblings = parent->children;
    size_t at = 0;
    while (at < siblings.size() && siblings[at] != w) ++at;
    size_t first = at;
    while (first > 0 && !(find_window(siblings[first])->style & WS_GROUP)) --first;
    for (size_t i = first; i < siblings.size(); ++i) {
        Window* s = find_window(siblings[i]);
        // The next WS_GROUP sibling after the first one starts another group and ends the walk.
        if (i > first && (s->style & WS_GROUP)) break;
        if (s->class_name != "BUTTON" || (s->style & BS_TYPEMASK) != BS_AUTORADIOBUTTON) continue;
        // Every auto radio button in the group gets BM_SETCHECK, which repaints only those whose
        // state changes.
        send_message(siblings[i], BM_SETCHECK, siblings[i] == w ? 1 : 0, 0);
    }
}

void click(Handle w) {
    uint32_t kind = kind_of(w);
    // Any non-zero check value counts as checked, so 2 also turns into 0. Three-state boxes cycle
    // 0, 1, 2, 0.
    if (kind == BS_AUTOCHECKBOX) send_message(w, BM_SETCHECK, state_of(w)->check ? 0 : 1, 0);
    else if (kind == BS_AUTO3STATE) send_message(w, BM_SETCHECK, (state_of(w)->check + 1) % 3, 0);
    else if (kind == BS_AUTORADIOBUTTON) check_radio_in_group(w);
    // Plain check boxes and radio buttons keep their state; the parent receives BN_CLICKED for
    // every kind and sets the state itself.
    notify_parent(w, BN_CLICKED);
}

}  // namespace

intptr_t button_proc(Handle w, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    ButtonState* s = state_of(w);
    if (!s) return 0;
    switch (message) {
        case WM_PAINT: paint(w); return 0;
        case WM_LBUTTONDOWN:
            // Group boxes ignore presses entirely, so they never take focus or capture.
            if (kind_of(w) == BS_GROUPBOX) return 0;
            set_focus(w);
            // Capture makes the release arrive here even when it happens outside the button.
            set_capture(w);
            s->tracking = s->pressed = true;
            invalidate_rect(w, nullptr, true);
            return 0;
        case WM_MOUSEMOVE:
            if (s->tracking) {
                bool inside = client_rect(w).contains(signed_low(lparam), signed_high(lparam));
                // pressed follows whether the stylus is inside, and the button is repainted only
                // when that changes.
                if (inside != s->pressed) s->pressed = inside, invalidate_rect(w, nullptr, true);
            }
            return 0;
        case WM_LBUTTONUP: {
            if (!s->tracking) return 0;
            bool inside = client_rect(w).contains(signed_low(lparam), signed_high(lparam));
            s->tracking = s->pressed = false;
            release_capture();
            invalidate_rect(w, nullptr, true);
            // A press released outside the button is cancelled without a click.
            if (inside) click(w);
            return 0;
        }
        case WM_CHAR:
            if (wparam == ' ' || wparam == '\r') click(w);
            return 0;
        case BM_CLICK: click(w); return 0;
        case BM_GETCHECK: return s->check;
        case BM_SETCHECK:
            if (s->check != static_cast<int>(wparam)) {
                s->check = static_cast<int>(wparam);
                invalidate_rect(w, nullptr, true);
            }
            return 0;
        // The check value occupies the low bits, 4 means pressed and 8 means focused; for example,
        // checked, pressed and focused answers 1|4|8 = 13.
        case BM_GETSTATE: return s->check | (s->pressed ? 4 : 0) | (get_focus() == w ? 8 : 0);
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
        case WM_ENABLE: invalidate_rect(w, nullptr, true); return 0;
        default: return def_window_proc(w, message, wparam, lparam);
    }
}

intptr_t static_proc(Handle w, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    if (message != WM_PAINT) return def_window_proc(w, message, wparam, lparam);
    Window* win = find_window(w);
    if (!win) return 0;
    ControlPaint p = begin_control_paint(w, WM_CTLCOLORSTATIC, gdi::kColorWindow);
    // Only the low two style bits count: 1 centres, 2 right-aligns, and 0 or 3 left-aligns; text
    // wraps at words.
    uint32_t align = (win->style & 3) == SS_CENTER ? gdi::DT_CENTER : (win->style & 3) == SS_RIGHT ? gdi::DT_RIGHT : gdi::DT_LEFT;
    Rect r = p.rect;
    gdi::draw_text(p.dc, win->text, r, align | gdi::DT_WORDBREAK);
    end_control_paint(w, p);
    return 0;
}

}  // namespace zal::controls
