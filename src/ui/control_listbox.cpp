// List boxes: a column of items with one selection, scrolled by the
// stylus or the arrow keys.
#include <algorithm>

#include "ui/control_common.h"
#include "ui/control_items.h"

namespace zal::controls {

using namespace ws;

namespace {

int item_height(Handle w) {
    gdi::Handle dc = gdi::get_dc(w);
    if (Window* win = find_window(w)) gdi::select_object(dc, win->font);
    int h = gdi::text_extent(dc, u"Ag").cy + 2;
    gdi::release_dc(w, dc);
    return h;
}

int visible_rows(Handle w) { return std::max(1, (client_rect(w).height() - 2) / item_height(w)); }

void keep_selection_visible(Handle w, ItemList& list) {
    if (list.selected < 0) return;
    int rows = visible_rows(w);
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
    for (int i = list->top; i < static_cast<int>(list->items.size()) && y < p.rect.bottom - 1; ++i, y += h) {
        Rect row{1, y, p.rect.right - 1, std::min(y + h, p.rect.bottom - 1)};
        bool selected = i == list->selected;
        if (selected) gdi::fill_solid(p.dc, row, gdi::kColorHighlight);
        uint32_t old = gdi::set_text_color(p.dc, selected ? gdi::kColorHighlightText : gdi::kColorText);
        Rect text{row.left + 3, row.top, row.right - 2, row.bottom};
        gdi::draw_text(p.dc, list->items[i], text, gdi::DT_SINGLELINE | gdi::DT_VCENTER);
        gdi::set_text_color(p.dc, old);
        if (selected && focused) draw_focus_rect(p.dc, row);
    }
    end_control_paint(w, p);
}

void select(Handle w, ItemList& list, int index, bool notify) {
    index = std::clamp(index, -1, static_cast<int>(list.items.size()) - 1);
    if (index == list.selected) return;
    list.selected = index;
    keep_selection_visible(w, list);
    invalidate_rect(w, nullptr, true);
    Window* win = find_window(w);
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
            int row = (signed_high(lparam) - 1) / item_height(w);
            int index = list->top + row;
            if (row >= 0 && index < static_cast<int>(list->items.size())) select(w, *list, index, true);
            return 0;
        }
        case WM_KEYDOWN: {
            int rows = visible_rows(w);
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
            if (!list->items.empty()) select(w, *list, std::min(at, static_cast<int>(list->items.size()) - 1), true);
            return 0;
        }
        case WM_SETFOCUS:
        case WM_KILLFOCUS: invalidate_rect(w, nullptr, true); return 0;
        case LB_SETCURSEL: select(w, *list, static_cast<int32_t>(wparam), false); return list->selected;
        case LB_GETCURSEL: return list->selected;
        case LB_GETTOPINDEX: return list->top;
        case LB_SETTOPINDEX:
            list->top = std::clamp(static_cast<int32_t>(wparam), 0, std::max(0, static_cast<int>(list->items.size()) - 1));
            invalidate_rect(w, nullptr, true);
            return 0;
        default: {
            intptr_t result = 0;
            if (handle_item_message(w, *list, message, wparam, lparam, false, result)) {
                invalidate_rect(w, nullptr, true);
                return result;
            }
            return def_window_proc(w, message, wparam, lparam);
        }
    }
}

}  // namespace zal::controls
