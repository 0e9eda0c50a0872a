// List boxes: a column of items with one selection, scrolled by the
// stylus or the arrow keys. With WS_VSCROLL a scroll bar at the right
// shows and moves the visible part while the items do not all fit.
#include <algorithm>

#include "ui/control_common.h"
#include "ui/control_items.h"

namespace zal::controls {

using namespace ws;

namespace {

// Row height is the height of a sample string in the window's font plus 2 pixels, measured afresh
// on each call.
int item_height(Handle w) {
    gdi::Handle dc = gdi::get_dc(w);
    if (Window* win = find_window(w)) gdi::select_object(dc, win->font);
    int h = gdi::text_extent(dc, u"Ag").cy + 2;
    gdi::release_dc(w, dc);
    return h;
}

// Rows that fit inside the 1-pixel border, never fewer than 1, so a page step always moves at
// least one row; client height 52 with rows of 16 gives 50/16 = 3.
int visible_rows(Handle w) { return std::max(1, (client_rect(w).height() - 2) / item_height(w)); }

// Width of the scroll bar and also the height of each arrow box.
constexpr int kBarWidth = 13;

// The scroll bar's rectangle inside the border, or an empty one.
Rect scroll_bar(Handle w, const ItemList& list) {
    Window* win = find_window(w);
    Rect r = client_rect(w);
    // The bar shows only with WS_VSCROLL, only while the items overflow the visible rows, and only
    // when the client is at least three bar widths tall, room for two arrows and a track.
    if (!win || !(win->style & WS_VSCROLL) || static_cast<int>(list.items.size()) <= visible_rows(w) ||
        r.height() < 3 * kBarWidth)
        return {};
    return Rect{r.right - 1 - kBarWidth, 1, r.right - 1, r.bottom - 1};
}

// Greatest top that still fills the view: 10 items with 4 rows give 6, and 0 when all items fit.
int last_top(Handle w, const ItemList& list) {
    return std::max(0, static_cast<int>(list.items.size()) - visible_rows(w));
}

// The thumb's place on the track between the two arrow boxes: its length
// is the visible share of the items.
Rect thumb_of(Handle w, const ItemList& list, const Rect& bar) {
    int track = bar.height() - 2 * kBarWidth;
    // At least 1, so an empty list does not divide by zero.
    int count = std::max<int>(1, static_cast<int>(list.items.size()));
    // Example: a bar 100 high leaves a track of 74; 20 items with 5 rows give a length of 74*5/20
    // = 18; last_top is 15, so top 5 puts the thumb (74-18)*5/15 = 18 pixels below the up arrow.
    int length = std::clamp(track * visible_rows(w) / count, 6, track);
    int range = last_top(w, list);
    // top is capped at range, so a top beyond last_top cannot push the thumb past the track.
    int at = range > 0 ? (track - length) * std::min(list.top, range) / range : 0;
    int top = bar.top + kBarWidth + at;
    return Rect{bar.left, top, bar.right, top + length};
}

void paint_scroll_bar(gdi::Handle dc, Handle w, const ItemList& list, const Rect& bar) {
    gdi::fill_solid(dc, bar, gdi::kColorButtonFace);
    gdi::frame_rect(dc, bar, 0);
    Rect up{bar.left, bar.top, bar.right, bar.top + kBarWidth}, down{bar.left, bar.bottom - kBarWidth, bar.right, bar.bottom};
    gdi::frame_rect(dc, up, 0);
    gdi::frame_rect(dc, down, 0);
    int c = bar.left + kBarWidth / 2;
    for (int i = 0; i < 3; ++i) {
        // Each head is three rows 1, 3 and 5 pixels wide, centred on the bar; the up head widens
        // downward and the down head widens upward.
        int y_up = up.top + kBarWidth / 2 - 1 + i, y_down = down.bottom - kBarWidth / 2 - i;
        gdi::fill_solid(dc, Rect{c - i, y_up, c + i + 1, y_up + 1}, 0);
        gdi::fill_solid(dc, Rect{c - i, y_down, c + i + 1, y_down + 1}, 0);
    }
    Rect thumb = thumb_of(w, list, bar);
    // The thumb is inset a pixel on each side so the bar's frame stays visible.
    gdi::fill_solid(dc, Rect{thumb.left + 1, thumb.top, thumb.right - 1, thumb.bottom}, gdi::kColorShadow);
}

void scroll_to(Handle w, ItemList& list, int top) {
    // Clamped to 0..last_top; an unchanged top skips the repaint.
    top = std::clamp(top, 0, last_top(w, list));
    if (top == list.top) return;
    list.top = top;
    invalidate_rect(w, nullptr, true);
}

// A press on the bar: the arrows scroll a row, the track a page, the thumb
// follows the stylus until it is released.
int g_drag_offset = -1;   // stylus offset inside the dragged thumb, -1 when none

void press_bar(Handle w, ItemList& list, const Rect& bar, int y) {
    int rows = visible_rows(w);
    Rect thumb = thumb_of(w, list, bar);
    if (y < bar.top + kBarWidth) scroll_to(w, list, list.top - 1);
    else if (y >= bar.bottom - kBarWidth) scroll_to(w, list, list.top + 1);
    else if (y < thumb.top) scroll_to(w, list, list.top - rows);
    else if (y >= thumb.bottom) scroll_to(w, list, list.top + rows);
    else {
        // Remembers where in the thumb the stylus landed, so dragging keeps that point under it;
        // g_drag_offset is one value shared by every list box.
        g_drag_offset = y - thumb.top;
        set_capture(w);
    }
}

void drag_thumb(Handle w, ItemList& list, const Rect& bar, int y) {
    Rect thumb = thumb_of(w, list, bar);
    // free is the travel left for the thumb on the track.
    int free = bar.height() - 2 * kBarWidth - thumb.height();
    if (free <= 0) return;
    int at = std::clamp(y - g_drag_offset - bar.top - kBarWidth, 0, free);
    // Maps the thumb's place linearly to top with rounding: free 56, last_top 15 and the thumb 28
    // pixels down give (28*15+28)/56 = 8.
    scroll_to(w, list, (at * last_top(w, list) + free / 2) / free);
}

void keep_selection_visible(Handle w, ItemList& list) {
    if (list.selected < 0) return;
    int rows = visible_rows(w);
    // Moves top just far enough that the selected row is on screen; it does not repaint, so
    // callers do.
    if (list.selected < list.top) list.top = list.selected;
    if (list.selected >= list.top + rows) list.top = list.selected - rows + 1;
}

void paint(Handle w) {
    ItemList* list = items_of(w);
    if (!list) return;
    ControlPaint p = begin_control_paint(w, WM_CTLCOLORLISTBOX, gdi::kColorWindow);
    gdi::frame_rect(p.dc, p.rect, 0);
    int h = item_height(w);
    int y = 1;
    bool focused = get_focus() == w;
    Rect bar = scroll_bar(w, *list);
    // Rows end at the bar's left edge while the bar shows.
    int right = bar.empty() ? p.rect.right - 1 : bar.left;
    // Drawing starts at top and stops after the last item or once a row would begin at the bottom
    // border.
    for (int i = list->top; i < static_cast<int>(list->items.size()) && y < p.rect.bottom - 1; ++i, y += h) {
        // The last row is cut at the border.
        Rect row{1, y, right, std::min(y + h, p.rect.bottom - 1)};
        bool selected = i == list->selected;
        if (selected) gdi::fill_solid(p.dc, row, gdi::kColorHighlight);
        uint32_t old = gdi::set_text_color(p.dc, selected ? gdi::kColorHighlightText : gdi::kColorText);
        Rect text{row.left + 3, row.top, row.right - 2, row.bottom};
        gdi::draw_text(p.dc, list->items[i], text, gdi::DT_SINGLELINE | gdi::DT_VCENTER);
        gdi::set_text_color(p.dc, old);
        // The focus rectangle marks the selection only while the list box has the focus.
        if (selected && focused) draw_focus_rect(p.dc, row);
    }
    if (!bar.empty()) paint_scroll_bar(p.dc, w, *list, bar);
    end_control_paint(w, p);
}

void select(Handle w, ItemList& list, int index, bool notify) {
    // Out-of-range indexes clamp: -5 becomes -1 (no selection), 99 in a 10-item list becomes 9,
    // and on an empty list every index becomes -1.
    index = std::clamp(index, -1, static_cast<int>(list.items.size()) - 1);
    if (index == list.selected) return;
    list.selected = index;
    keep_selection_visible(w, list);
    invalidate_rect(w, nullptr, true);
    Window* win = find_window(w);
    // The parent hears LBN_SELCHANGE only when notify is set and the style has LBS_NOTIFY;
    // LB_SETCURSEL passes false.
    if (notify && win && (win->style & LBS_NOTIFY)) notify_parent(w, LBN_SELCHANGE);
}

}  // namespace

intptr_t listbox_proc(Handle w, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    ItemList* list = items_of(w);
    if (!list) return 0;
    switch (message) {
        case WM_PAINT: paint(w); return 0;
        case WM_LBUTTONDOWN: {
            set_focus(w);
            // A press on the bar never changes the selection.
            if (Rect bar = scroll_bar(w, *list); bar.contains(signed_low(lparam), signed_high(lparam))) {
                press_bar(w, *list, bar, signed_high(lparam));
                return 0;
            }
            // The row under the stylus counts from the top border; presses below the last item do
            // nothing.
            int row = (signed_high(lparam) - 1) / item_height(w);
            int index = list->top + row;
            if (row >= 0 && index < static_cast<int>(list->items.size())) select(w, *list, index, true);
            return 0;
        }
        case WM_MOUSEMOVE:
            // Moves drag the thumb only after a thumb press, while this window holds the capture.
            if (g_drag_offset >= 0 && get_capture() == w) drag_thumb(w, *list, scroll_bar(w, *list), signed_high(lparam));
            return 0;
        case WM_LBUTTONUP:
            if (g_drag_offset >= 0 && get_capture() == w) release_capture();
            // Cleared on every release, so a later move cannot drag.
            g_drag_offset = -1;
            return 0;
        case WM_KEYDOWN: {
            int rows = visible_rows(w);
            // With no selection at is -1: Down goes to item 0, and Up or Page Up also give 0.
            int at = list->selected;
            switch (wparam) {
                case VK_UP: at = std::max(0, at - 1); break;
                case VK_DOWN: at = at + 1; break;
                case VK_PRIOR: at = std::max(0, at - rows); break;
                case VK_NEXT: at = at + rows; break;
                case VK_HOME: at = 0; break;
                case VK_END: at = static_cast<int>(list->items.size()) - 1; break;
                default: return 0;
            }
            // Steps past the end stop at the last item; an empty list ignores the keys.
            if (!list->items.empty()) select(w, *list, std::min(at, static_cast<int>(list->items.size()) - 1), true);
            return 0;
        }
        case WM_SETFOCUS:
        case WM_KILLFOCUS: invalidate_rect(w, nullptr, true); return 0;
        // Returns the selection after clamping, so the caller sees what was actually taken.
        case LB_SETCURSEL: select(w, *list, static_cast<int32_t>(wparam), false); return list->selected;
        case LB_GETCURSEL: return list->selected;
        case LB_GETTOPINDEX: return list->top;
        case LB_SETTOPINDEX:
            // Clamps to the last item rather than to last_top, so the view may show fewer rows
            // than fit.
            list->top = std::clamp(static_cast<int32_t>(wparam), 0, std::max(0, static_cast<int>(list->items.size()) - 1));
            invalidate_rect(w, nullptr, true);
            return 0;
        default: {
            intptr_t result = 0;
            // Item messages use the list box numbering; every handled one repaints, reads
            // included.
            if (handle_item_message(w, *list, message, wparam, lparam, false, result)) {
                invalidate_rect(w, nullptr, true);
                return result;
            }
            return def_window_proc(w, message, wparam, lparam);
        }
    }
}

}  // namespace zal::controls
