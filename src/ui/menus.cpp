/*
 * Popup menus are kept as item lists in one process-wide map whose handles count up from 1, and
 * are shown in frameless popup windows. open_popup_menu sizes a window from the item texts and
 * attaches a PopupState naming the menu and its owner. It then records the window in the open list
 * and gives it the capture. popup_proc tracks the hot item, opens a submenu as a further popup,
 * and on a chosen command closes every open popup and posts WM_COMMAND to the owner.
 * close_popup_menus removes all open popups at once.
 */
#include "ui/menus.h"

#include <algorithm>
#include <map>

#include "platform/gdi.h"
#include "platform/screen.h"

namespace zal {

using namespace ws;

namespace {

// A function-local static, so the map exists on its first use whatever the order of static
// initialisation.
std::map<uint32_t, std::vector<MenuItem>>& menus() {
    static std::map<uint32_t, std::vector<MenuItem>> table;
    return table;
}
// Handles start at 1 and only count up, so 0 never names a menu and can mean "no submenu" in
// MenuItem.
uint32_t g_next_menu = 1;

// Pixel layout: items stack from y 2, and a window is 4 taller than its items, which leaves 2
// above and 2 below.
constexpr int kItemHeight = 18, kSeparatorHeight = 7, kPadding = 6;

struct PopupState : WindowExtra {
    uint32_t menu = 0;
    Handle owner = 0;
    // Index of the highlighted item, or -1 for none.
    int hot = -1;
};

PopupState* popup_of(Handle window) {
    Window* w = find_window(window);
    return w ? dynamic_cast<PopupState*>(w->extra.get()) : nullptr;
}

// Maps a client y to an item by stacking heights from 2. For a separator or a y past the last item
// it gives -1. Example: text, separator, text gives 0 for y 2..19, -1 for y 20..26 and 2 from y 27
// on.
int item_at(const std::vector<MenuItem>& items, int y) {
    int top = 2;
    for (size_t i = 0; i < items.size(); ++i) {
        int h = items[i].separator ? kSeparatorHeight : kItemHeight;
        if (y >= top && y < top + h) return items[i].separator ? -1 : static_cast<int>(i);
        top += h;
    }
    return -1;
}

void paint_popup(Handle window) {
    gdi::PaintInfo info;
    gdi::Handle dc = gdi::begin_paint(window, info);
    PopupState* p = popup_of(window);
    const auto* items = p ? menu_items(p->menu) : nullptr;
    Rect r = client_rect(window);
    gdi::fill_solid(dc, r, gdi::kColorWindow);
    gdi::frame_rect(dc, r, 0);
    gdi::set_bk_mode(dc, gdi::TRANSPARENT);
    int top = 2;
    for (size_t i = 0; items && i < items->size(); ++i) {
        const MenuItem& item = (*items)[i];
        if (item.separator) {
            gdi::fill_solid(dc, Rect{3, top + 3, r.right - 3, top + 4}, gdi::kColorShadow);
            top += kSeparatorHeight;
            continue;
        }
        Rect line{1, top, r.right - 1, top + kItemHeight};
        bool hot = p && p->hot == static_cast<int>(i);
        if (hot) gdi::fill_solid(dc, line, gdi::kColorHighlight);
        gdi::set_text_color(dc, hot ? gdi::kColorHighlightText : gdi::kColorText);
        Rect text{kPadding, top, r.right - kPadding, top + kItemHeight};
        gdi::draw_text(dc, item.text, text, gdi::DT_SINGLELINE | gdi::DT_VCENTER);
        if (item.submenu) {
            // Submenu items get an arrow at the right edge; open_popup_menu adds 10 pixels of
            // width for it.
            Rect arrow{r.right - 12, top, r.right - 4, top + kItemHeight};
            gdi::draw_text(dc, u"\u25B8", arrow, gdi::DT_SINGLELINE | gdi::DT_VCENTER);
        }
        top += kItemHeight;
    }
    gdi::end_paint(window, dc);
}

intptr_t popup_proc(Handle window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    switch (message) {
        case WM_PAINT: paint_popup(window); return 0;
        case WM_LBUTTONDOWN:
        case WM_MOUSEMOVE: {
            PopupState* p = popup_of(window);
            const auto* items = p ? menu_items(p->menu) : nullptr;
            if (!items) return 0;
            int x = signed_low(lparam), y = signed_high(lparam);
            // Outside the client area no item is hot.
            int hot = client_rect(window).contains(x, y) ? item_at(*items, y) : -1;
            // A press outside this popup's client area closes every open popup, not only this one.
            if (message == WM_LBUTTONDOWN && !client_rect(window).contains(x, y)) {
                close_popup_menus();
                return 0;
            }
            if (hot != p->hot) {
                p->hot = hot;
                // Repaints only when the hot item has changed.
                invalidate_rect(window, nullptr, false);
            }
            return 0;
        }
        case WM_LBUTTONUP: {
            PopupState* p = popup_of(window);
            const auto* items = p ? menu_items(p->menu) : nullptr;
            if (!items) return 0;
            int x = signed_low(lparam), y = signed_high(lparam);
            int index = client_rect(window).contains(x, y) ? item_at(*items, y) : -1;
            if (index < 0) return 0;
            // The item and the owner are copied out because p belongs to this window, which
            // close_popup_menus destroys.
            MenuItem item = (*items)[static_cast<size_t>(index)];
            Handle owner = p->owner;
            if (item.submenu) {
                Rect r = window_rect(window);
                // A submenu opens as a further popup at this popup's right edge less 4, with its
                // bottom one item height below the tapped y; this popup stays open.
                open_popup_menu(item.submenu, owner, r.right - 4, r.top + y + kItemHeight);
                return 0;
            }
            close_popup_menus();
            // Only the low 16 bits of the id go out as the command. The message is posted, so it
            // is handled after the popups are gone.
            post_message(owner, WM_COMMAND, item.id & 0xFFFF, 0);
            return 0;
        }
        case WM_KEYDOWN:
            if (wparam == VK_ESCAPE) close_popup_menus();
            return 0;
        default: return def_window_proc(window, message, wparam, lparam);
    }
}

// Registers once per process; the flag is set before registering, so a failed registration is not
// tried again.
void register_popup_class() {
    static bool done = false;
    if (done) return;
    done = true;
    WindowClass cls;
    cls.name = "zal_popup_menu";
    cls.proc = popup_proc;
    register_class(cls);
}

std::vector<Handle>& open_popups() {
    static std::vector<Handle> list;
    return list;
}

}  // namespace

uint32_t create_popup_menu() {
    uint32_t h = g_next_menu++;
    // operator[] inserts an empty list, so is_menu accepts the handle at once.
    menus()[h];
    return h;
}

bool is_menu(uint32_t menu) { return menus().count(menu) != 0; }

bool insert_menu_item(uint32_t menu, int64_t before_id, const MenuItem& item) {
    auto it = menus().find(menu);
    if (it == menus().end()) return false;
    auto& items = it->second;
    auto at = items.end();
    // -1 appends. Any other value inserts before the first non-separator item with that id, or at
    // the end when no item has it.
    if (before_id != -1)
        at = std::find_if(items.begin(), items.end(),
                          [&](const MenuItem& m) { return !m.separator && static_cast<int64_t>(m.id) == before_id; });
    items.insert(at, item);
    return true;
}

const std::vector<MenuItem>* menu_items(uint32_t menu) {
    auto it = menus().find(menu);
    return it == menus().end() ? nullptr : &it->second;
}

// Only the map entry goes; submenus it names stay in the map, and an open popup showing it then
// finds no items and paints just its frame.
bool destroy_menu(uint32_t menu) { return menus().erase(menu) != 0; }

void open_popup_menu(uint32_t menu, Handle owner, int x, int bottom) {
    const auto* items = menu_items(menu);
    // A missing or empty menu shows nothing.
    if (!items || items->empty()) return;
    register_popup_class();
    gdi::Handle dc = gdi::get_dc(0);
    // Width is at least 60 and fits the widest text plus padding on both sides (plus 10 for a
    // submenu arrow); height is 4 plus the item heights.
    int width = 60, height = 4;
    for (const MenuItem& item : *items) {
        height += item.separator ? kSeparatorHeight : kItemHeight;
        width = std::max(width, gdi::text_extent(dc, item.text).cx + 2 * kPadding + (item.submenu ? 10 : 0));
    }
    gdi::release_dc(0, dc);
    const Screen& s = device_screen();
    // Width is capped to the screen and x is clamped so the right edge fits; top is at least 0.
    // Example: on a screen 240 wide, a 100-wide menu asked for at x 200 moves to x 140.
    width = std::min(width, s.width);
    x = std::clamp(x, 0, std::max(0, s.width - width));
    int top = std::max(0, bottom - height);
    Handle popup = create_window(0, "zal_popup_menu", u"", WS_POPUP, x, top, width, height, 0, 0, owner);
    if (!popup) return;
    auto state = std::make_unique<PopupState>();
    state->menu = menu;
    state->owner = owner;
    find_window(popup)->extra = std::move(state);
    // Recorded so that close_popup_menus destroys it together with any submenu popups.
    open_popups().push_back(popup);
    show_window(popup, SW_SHOWNA);
    bring_to_top(popup);
    set_capture(popup);
}

void close_popup_menus() {
    std::vector<Handle> list;
    // The list is swapped out first, so destroying the windows cannot change the list being
    // walked; capture is released only when some popup was open.
    list.swap(open_popups());
    if (!list.empty()) release_capture();
    for (Handle h : list) destroy_window(h);
}

}  // namespace zal
