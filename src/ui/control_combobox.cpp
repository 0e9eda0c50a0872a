// Combo boxes as drop-down lists: the chosen item in a box with an arrow;
// a tap opens the list under the box (above it near the bottom of the
// screen), and a tap on an item chooses it.
#include <algorithm>

#include "platform/screen.h"
#include "ui/control_common.h"
#include "ui/control_items.h"

namespace zal::controls {

using namespace ws;

namespace {

// Width in pixels of the arrow strip at the right of the box.
constexpr int kArrowWidth = 14;

// The height of "Ag" in the combo's font, plus 2. Painting and hit testing in the list both use
// this value, so the rows drawn and the rows tapped agree.
int row_height(Handle w) {
    gdi::Handle dc = gdi::get_dc(w);
    if (Window* win = find_window(w)) gdi::select_object(dc, win->font);
    int h = gdi::text_extent(dc, u"Ag").cy + 2;
    gdi::release_dc(w, dc);
    return h;
}

// Kept in the popup list window so drop_proc can find the combo box it belongs to.
struct DropState : WindowExtra {
    Handle combo = 0;
};

Handle combo_of_drop(Handle drop) {
    Window* w = find_window(drop);
    auto* s = w ? dynamic_cast<DropState*>(w->extra.get()) : nullptr;
    // 0 for any window that is not a drop list.
    return s ? s->combo : 0;
}

void close_drop(Handle combo) {
    ItemList* list = items_of(combo);
    if (!list || !list->dropped) return;
    // The flag and handle are cleared before the window is destroyed, so a nested close_drop
    // during destruction returns at once.
    list->dropped = false;
    Handle drop = list->drop_window;
    list->drop_window = 0;
    // Capture is released only if the list still holds it.
    if (get_capture() == drop) release_capture();
    destroy_window(drop);
    invalidate_rect(combo, nullptr, true);
    notify_parent(combo, CBN_CLOSEUP);
}

void choose(Handle combo, int index, bool notify) {
    ItemList* list = items_of(combo);
    Window* win = find_window(combo);
    if (!list || !win) return;
    // Clamped to the range -1 through count - 1. For example, with 5 items, 9 becomes 4 and -3
    // becomes -1 (nothing chosen); with an empty list, every index becomes -1.
    index = std::clamp(index, -1, static_cast<int>(list->items.size()) - 1);
    bool moved = index != list->selected;
    list->selected = index;
    // The window text always mirrors the chosen item, which is what paint draws.
    win->text = index >= 0 ? list->items[index] : std::u16string();
    invalidate_rect(combo, nullptr, true);
    if (notify && moved) notify_parent(combo, CBN_SELCHANGE);
}

intptr_t drop_proc(Handle drop, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    Handle combo = combo_of_drop(drop);
    ItemList* list = items_of(combo);
    // Without an item list (the combo box is gone), only default processing is done.
    if (!list) return def_window_proc(drop, message, wparam, lparam);
    int h = row_height(combo);
    switch (message) {
        case WM_PAINT: {
            gdi::PaintInfo info;
            gdi::Handle dc = gdi::begin_paint(drop, info);
            Rect r = client_rect(drop);
            gdi::select_object(dc, find_window(combo)->font);
            gdi::fill_solid(dc, r, gdi::kColorWindow);
            gdi::frame_rect(dc, r, 0);
            gdi::set_bk_mode(dc, gdi::TRANSPARENT);
            for (size_t i = 0; i < list->items.size(); ++i) {
                // Rows start below the one-pixel frame; row i spans y = 1 + i·h to 1 + (i + 1)·h.
                Rect row{1, 1 + static_cast<int>(i) * h, r.right - 1, 1 + static_cast<int>(i + 1) * h};
                bool selected = static_cast<int>(i) == list->selected;
                if (selected) gdi::fill_solid(dc, row, gdi::kColorHighlight);
                gdi::set_text_color(dc, selected ? gdi::kColorHighlightText : gdi::kColorText);
                Rect text{row.left + 3, row.top, row.right, row.bottom};
                gdi::draw_text(dc, list->items[i], text, gdi::DT_SINGLELINE | gdi::DT_VCENTER);
            }
            gdi::end_paint(drop, dc);
            return 0;
        }
        case WM_LBUTTONUP: {
            int x = signed_low(lparam), y = signed_high(lparam);
            // The list holds capture, so a release anywhere arrives here; outside the list it just
            // closes.
            if (!client_rect(drop).contains(x, y)) {
                close_drop(combo);
                return 0;
            }
            // The row is found from y minus the frame; for example, with h = 14, y = 30 gives 29 /
            // 14 = row 2.
            int index = (y - 1) / h;
            // The list is closed before choosing, so CBN_CLOSEUP reaches the parent before
            // CBN_SELCHANGE.
            close_drop(combo);
            if (index >= 0 && index < static_cast<int>(list->items.size())) choose(combo, index, true);
            return 0;
        }
        default: return def_window_proc(drop, message, wparam, lparam);
    }
}

void open_drop(Handle combo) {
    ItemList* list = items_of(combo);
    // Nothing opens for an empty list or one already open.
    if (!list || list->dropped || list->items.empty()) return;
    static bool registered = false;
    // The popup's class is registered on the first opening only.
    if (!registered) {
        registered = true;
        WindowClass cls;
        cls.name = "zal_combo_list";
        cls.proc = drop_proc;
        register_class(cls);
    }
    Rect box = window_rect(combo);
    const Screen& s = device_screen();
    // At most eight rows high, plus two pixels for the frame; for example, 12 items at h = 14 give
    // 8·14 + 2 = 114.
    int height = std::min(static_cast<int>(list->items.size()), 8) * row_height(combo) + 2;
    // The list goes below the box if it fits on the screen; otherwise above it, but never above
    // the screen's top.
    int top = box.bottom + height <= s.height ? box.bottom : std::max(0, box.top - height);
    Handle top_level = combo;
    // Climbs parent links to the top-level window, which is passed as the popup's owner.
    while (Window* w = find_window(top_level)) {
        if (!w->parent) break;
        top_level = w->parent;
    }
    Handle drop = create_window(0, "zal_combo_list", u"", WS_POPUP, box.left, top, box.width(), height, 0, 0, top_level);
    if (!drop) return;
    auto state = std::make_unique<DropState>();
    state->combo = combo;
    // The link to the combo box is set before the list is shown, so drop_proc can resolve it from
    // its first message.
    find_window(drop)->extra = std::move(state);
    list->dropped = true;
    list->drop_window = drop;
    notify_parent(combo, CBN_DROPDOWN);
    show_window(drop, SW_SHOWNA);
    bring_to_top(drop);
    // Capture sends the next release to drop_proc wherever it happens, which is how a tap outside
    // closes the list.
    set_capture(drop);
}

void paint(Handle w) {
    Window* win = find_window(w);
    ControlPaint p = begin_control_paint(w, WM_CTLCOLOREDIT, gdi::kColorWindow);
    gdi::frame_rect(p.dc, p.rect, 0);
    Rect arrow{p.rect.right - kArrowWidth, 0, p.rect.right, p.rect.bottom};
    gdi::fill_solid(p.dc, Rect{arrow.left, 1, arrow.right - 1, arrow.bottom - 1}, gdi::kColorButtonFace);
    gdi::fill_solid(p.dc, Rect{arrow.left, 0, arrow.left + 1, arrow.bottom}, 0);
    int cx = arrow.left + kArrowWidth / 2, cy = p.rect.height() / 2 - 1;
    // Four stacked rows of widths 7, 5, 3 and 1 pixels form a downward triangle centred in the
    // arrow strip.
    for (int i = 0; i < 4; ++i) gdi::fill_solid(p.dc, Rect{cx - 3 + i, cy + i, cx + 4 - i, cy + i + 1}, 0);
    bool focused = get_focus() == w;
    Rect text{1, 1, arrow.left, p.rect.bottom - 1};
    // With focus, the text area is filled with the highlight colour and the chosen item is drawn
    // in highlight text.
    if (focused) {
        gdi::fill_solid(p.dc, text, gdi::kColorHighlight);
        gdi::set_text_color(p.dc, gdi::kColorHighlightText);
    }
    Rect inner{text.left + 3, text.top, text.right - 2, text.bottom};
    gdi::draw_text(p.dc, win->text, inner, gdi::DT_SINGLELINE | gdi::DT_VCENTER);
    end_control_paint(w, p);
}

}  // namespace

intptr_t combobox_proc(Handle w, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    ItemList* list = items_of(w);
    // A combo box without an item list answers 0 to every message.
    if (!list) return 0;
    switch (message) {
        case WM_PAINT: paint(w); return 0;
        case WM_LBUTTONDOWN:
            set_focus(w);
            // A press toggles the list open or closed.
            if (list->dropped) close_drop(w);
            else open_drop(w);
            return 0;
        case WM_KEYDOWN:
            // choose clamps, so Down at the last item stays there, and Down with nothing chosen
            // picks item 0. Up stops at 0 and never clears the selection.
            if (wparam == VK_DOWN) choose(w, list->selected + 1, true);
            else if (wparam == VK_UP && list->selected > 0) choose(w, list->selected - 1, true);
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS: invalidate_rect(w, nullptr, true); return 0;
        case WM_DESTROY: close_drop(w); return 0;
        // The index is read as int32, so all ones means -1 and clears the choice. No CBN_SELCHANGE
        // is sent, and the answer is the selection after clamping.
        case CB_SETCURSEL: choose(w, static_cast<int32_t>(wparam), false); return list->selected;
        case CB_GETCURSEL: return list->selected;
        case CB_SHOWDROPDOWN:
            if (wparam) open_drop(w);
            else close_drop(w);
            return 1;
        default: {
            intptr_t result = 0;
            // Item messages go through handle_item_message. Afterwards, the shown text is reset
            // from whatever selection the list holds, since the item change may have altered it.
            if (handle_item_message(w, *list, message, wparam, lparam, true, result)) {
                Window* win = find_window(w);
                if (win) win->text = list->selected >= 0 ? list->items[list->selected] : std::u16string();
                invalidate_rect(w, nullptr, true);
                return result;
            }
            return def_window_proc(w, message, wparam, lparam);
        }
    }
}

}  // namespace zal::controls
