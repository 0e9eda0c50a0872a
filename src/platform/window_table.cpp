// Window records, classes, creation, destruction, the tree and geometry.
#include <algorithm>

#include <cctype>
#include "platform/screen.h"
#include "platform/window_system_impl.h"

namespace zal::ws {

namespace {

// Compares byte by byte with std::toupper, so "Button" and "BUTTON" match; the cast to unsigned
// char keeps bytes above 0x7F out of toupper's undefined negative range, and the length test comes
// first so the loop never reads past the shorter name.
bool same_name(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// Picks the top-level list or the parent's child list and erases every copy of the handle; when
// the parent record is already gone it returns and leaves the lists untouched.
void unlink_from_parent(Window& w) {
    auto& ws = state();
    std::vector<Handle>* list = &ws.top_levels;
    if (w.parent) {
        Window* p = find_window(w.parent);
        if (!p) return;
        list = &p->children;
    }
    list->erase(std::remove(list->begin(), list->end(), w.handle), list->end());
}

// The shared pointer keeps the record readable while WM_DESTROY and the recursive calls run, even
// after its table entry is erased. The window gets WM_DESTROY before its children and owned
// top-levels do.
void destroy_tree(Handle handle) {
    std::shared_ptr<Window> w = hold_window(handle);
    if (!w) return;
    send_message(handle, WM_DESTROY, 0, 0);
    // A copy, because each child's unlink_from_parent erases itself from w->children during the
    // loop.
    std::vector<Handle> children = w->children;
    for (Handle c : children) destroy_tree(c);
    // Owned top-levels go with their owner.
    for (Handle t : top_level_windows())
        if (Window* o = find_window(t); o && o->owner == handle) destroy_tree(t);
    auto& ws = state();
    if (ws.focus == handle) ws.focus = 0;
    if (ws.capture == handle) ws.capture = 0;
    if (ws.active == handle) ws.active = 0;
    // Timers of the window are dropped here, so no WM_TIMER is posted for a dead handle.
    ws.timers.erase(std::remove_if(ws.timers.begin(), ws.timers.end(), [&](const Timer& t) { return t.window == handle; }),
                    ws.timers.end());
    unlink_from_parent(*w);
    w->destroyed = true;
    // Erasing the map entry releases only the table's reference; the record lives on while `w` or
    // any other hold_window result holds it.
    ws.windows.erase(handle);
}

}  // namespace

WindowSystem& state() {
    static WindowSystem s;
    return s;
}

// A pair that does not overlap gives the all-zero rectangle rather than an inverted one:
// {0,0,10,10} with {20,0,30,10} would give {20,0,10,10}, which is empty, so {} comes back.
Rect intersect(const Rect& a, const Rect& b) {
    Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (r.empty()) return Rect{};
    return r;
}

// The bounding box, not an exact union: {0,0,10,10} and {20,20,30,30} give {0,0,30,30}.
Rect unite(const Rect& a, const Rect& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// Rejects an empty name and a name already present in any case. The class is stored by copy in a
// vector, so pointers from find_class can be left stale by a later register_class or
// unregister_class.
bool register_class(const WindowClass& cls) {
    if (cls.name.empty() || find_class(cls.name)) return false;
    state().classes.push_back(cls);
    return true;
}

// Windows already created keep the proc and background copied from the class at creation.
bool unregister_class(const std::string& name) {
    auto& classes = state().classes;
    auto it = std::find_if(classes.begin(), classes.end(), [&](const WindowClass& c) { return same_name(c.name, name); });
    if (it == classes.end()) return false;
    classes.erase(it);
    return true;
}

const WindowClass* find_class(const std::string& name) {
    for (const WindowClass& c : state().classes)
        if (same_name(c.name, name)) return &c;
    return nullptr;
}

Window* find_window(Handle window) {
    auto& ws = state();
    auto it = ws.windows.find(window);
    return it == ws.windows.end() ? nullptr : it->second.get();
}

bool is_window(Handle window) { return find_window(window) != nullptr; }

std::shared_ptr<Window> hold_window(Handle window) {
    auto& ws = state();
    auto it = ws.windows.find(window);
    return it == ws.windows.end() ? nullptr : it->second;
}

Handle create_window(uint32_t exstyle, const std::string& class_name, const std::u16string& text, uint32_t style,
                     int x, int y, int width, int height, Handle parent, uint32_t id, Handle owner) {
    const WindowClass* cls = find_class(class_name);
    if (!cls) return 0;
    if ((style & WS_CHILD) && !is_window(parent)) return 0;
    // A top-level takes a given parent as its owner, overriding the owner argument; an owner that
    // names no window is dropped rather than failing the call.
    if (!(style & WS_CHILD)) {
        owner = parent ? parent : owner;
        parent = 0;
        if (owner && !is_window(owner)) owner = 0;
    }
    const Screen& screen = device_screen();
    // Only x and width are tested: x CW_USEDEFAULT sets both x and y to 0, width CW_USEDEFAULT
    // sets both sizes to the screen.
    if (x == CW_USEDEFAULT) x = 0, y = 0;
    if (width == CW_USEDEFAULT) width = screen.width, height = screen.height;
    auto& ws = state();
    auto w = std::make_shared<Window>();
    // Handles only count upward and are never handed out twice.
    w->handle = ws.next_handle++;
    w->class_name = cls->name;
    w->proc = cls->proc;
    w->exstyle = exstyle;
    // WS_VISIBLE is held back so the window is shown only after WM_CREATE succeeds.
    w->style = style & ~WS_VISIBLE;
    w->rect = Rect{x, y, x + std::max(width, 0), y + std::max(height, 0)};
    w->parent = parent;
    w->owner = owner;
    w->text = text;
    // Top-levels get id 0, so get_dialog_item finds only children by their id.
    w->id = (style & WS_CHILD) ? id : 0;
    w->background = cls->background;
    w->no_background = cls->no_background;
    // Controls draw their own borders; windows of their own get a frame.
    if (!(style & WS_CHILD)) {
        // Every bit of WS_CAPTION must be set. A captioned 240x320 window gets a 238x299 client
        // area (240-2, 320-20-1).
        if ((style & WS_CAPTION) == WS_CAPTION) w->frame_top = kCaptionHeight, w->frame_side = 1;
        else if (style & WS_BORDER) w->frame_top = 1, w->frame_side = 1;
    }
    Handle handle = w->handle;
    // The record is stored and linked before WM_CREATE so the procedure can already query and
    // change it.
    ws.windows.emplace(handle, w);
    if (parent) find_window(parent)->children.push_back(handle);
    else ws.top_levels.push_back(handle);
    if (send_message(handle, WM_CREATE, 0, 0) == -1) {
        destroy_window(handle);
        return 0;
    }
    // The procedure may destroy the window during WM_CREATE without returning -1; that also gives
    // 0.
    if (!is_window(handle)) return 0;
    if (style & WS_VISIBLE) show_window(handle, SW_SHOW);
    return handle;
}

bool destroy_window(Handle window) {
    Window* w = find_window(window);
    if (!w) return false;
    // Taken before destroy_tree, after which window_rect and is_visible answer for no window.
    Rect area = window_rect(window);
    bool was_visible = is_visible(window);
    Handle parent = w->parent, owner = w->owner;
    bool was_active = state().active == window;
    destroy_tree(window);
    if (was_visible) invalidate_screen_area(area);
    // Only a destroyed active top-level passes activation on: to its owner if alive, else to the
    // topmost visible top-level.
    if (was_active && !parent) {
        Handle next = owner && is_window(owner) ? owner : 0;
        if (!next)
            for (Handle t : top_level_windows())
                if (is_visible(t)) { next = t; break; }
        if (next) set_active_window(next);
    }
    return true;
}

Handle get_parent(Handle window) {
    Window* w = find_window(window);
    // For a top-level this answers the owner.
    return w ? (w->parent ? w->parent : w->owner) : 0;
}

Handle get_owner(Handle window) {
    Window* w = find_window(window);
    return w ? w->owner : 0;
}

Handle set_parent(Handle window, Handle parent) {
    Window* w = find_window(window);
    if (!w || (parent && !is_window(parent)) || parent == window) return 0;
    // Walks up through parents and owners, so a window cannot be placed under itself, its
    // descendants or windows it owns.
    for (Handle p = parent; p; p = get_parent(p))
        if (p == window) return 0;
    Handle previous = w->parent;
    Rect before = window_rect(window);
    unlink_from_parent(*w);
    w->parent = parent;
    // The rect keeps its numbers, now read in the new parent's client coordinates; the window
    // lands on top of its new siblings.
    if (parent) find_window(parent)->children.push_back(window);
    else state().top_levels.push_back(window);
    invalidate_screen_area(before);
    invalidate_rect(window, nullptr, true);
    // 0 both on failure and when the window was a top-level before.
    return previous;
}

Handle get_dialog_item(Handle parent, uint32_t id) {
    Window* p = find_window(parent);
    if (!p) return 0;
    // Direct children only, the bottom-most first on a shared id.
    for (Handle c : p->children)
        if (Window* w = find_window(c); w && w->id == id) return c;
    return 0;
}

std::vector<Handle> top_level_windows() {
    std::vector<Handle> list(state().top_levels.rbegin(), state().top_levels.rend());
    return list;
}

void bring_to_top(Handle window) {
    Window* w = find_window(window);
    if (!w) return;
    std::vector<Handle>* list = &state().top_levels;
    if (w->parent) list = &find_window(w->parent)->children;
    list->erase(std::remove(list->begin(), list->end(), window), list->end());
    list->push_back(window);
    // Windows it owns stay above it.
    if (!w->parent)
        for (Handle t : std::vector<Handle>(state().top_levels))
            if (Window* o = find_window(t); o && o->owner == window) bring_to_top(t);
    if (is_visible(window)) invalidate_rect(window, nullptr, true);
}

// Parent before children, children bottom first, so each later entry paints over the earlier ones.
static void add_in_paint_order(Handle h, std::vector<Handle>& out) {
    out.push_back(h);
    if (Window* w = find_window(h))
        for (Handle c : w->children) add_in_paint_order(c, out);
}

std::vector<Handle> windows_in_paint_order() {
    std::vector<Handle> out;
    for (Handle t : state().top_levels) add_in_paint_order(t, out);
    return out;
}

Rect window_rect(Handle window) {
    Window* w = find_window(window);
    if (!w) return Rect{};
    // Adds the parent's client origin, which recurses to the screen: a child at {10,10,50,30} in a
    // captioned top-level at {0,0,…} lands at {11,30,51,50}.
    Rect r = w->rect;
    if (w->parent) {
        Rect p = client_screen_rect(w->parent);
        r.left += p.left, r.right += p.left, r.top += p.top, r.bottom += p.top;
    }
    return r;
}

Rect client_rect(Handle window) {
    Window* w = find_window(window);
    if (!w) return Rect{};
    // Frame larger than the window clamps to a zero-sized client area.
    return Rect{0, 0, std::max(0, w->rect.width() - 2 * w->frame_side), std::max(0, w->rect.height() - w->frame_top - w->frame_side)};
}

Rect client_screen_rect(Handle window) {
    Window* w = find_window(window);
    if (!w) return Rect{};
    Rect outer = window_rect(window);
    Rect c = client_rect(window);
    int left = outer.left + w->frame_side, top = outer.top + w->frame_top;
    return Rect{left, top, left + c.right, top + c.bottom};
}

bool client_to_screen(Handle window, int& x, int& y) {
    if (!is_window(window)) return false;
    Rect r = client_screen_rect(window);
    x += r.left;
    y += r.top;
    return true;
}

Rect visible_screen_rect(Handle window) {
    Window* w = find_window(window);
    if (!w) return Rect{};
    Rect r = window_rect(window);
    // Clips by each ancestor's client area, then the screen.
    for (Handle p = w->parent; p; p = find_window(p)->parent) r = intersect(r, client_screen_rect(p));
    const Screen& s = device_screen();
    return intersect(r, Rect{0, 0, s.width, s.height});
}

bool move_window(Handle window, int x, int y, int width, int height, bool repaint) {
    Window* w = find_window(window);
    if (!w) return false;
    Rect before = window_rect(window);
    bool visible = is_visible(window);
    bool resized = width != w->rect.width() || height != w->rect.height();
    w->rect = Rect{x, y, x + std::max(width, 0), y + std::max(height, 0)};
    if (visible) {
        // Only the old area is marked; the new area is painted only when repaint is true.
        invalidate_screen_area(before);
        if (repaint) invalidate_rect(window, nullptr, true);
    }
    // WM_SIZE only when the size changed, with the unclamped requested sizes; WM_WINDOWPOSCHANGED
    // goes every time.
    if (resized) send_message(window, WM_SIZE, 0, make_long(width, height));
    send_message(window, WM_WINDOWPOSCHANGED, 0, 0);
    return true;
}

static Handle child_from_point(Handle parent, int x, int y) {
    Window* p = find_window(parent);
    if (!p) return 0;
    // Topmost visible child first; the point descends into it, otherwise the parent itself is the
    // answer.
    for (auto it = p->children.rbegin(); it != p->children.rend(); ++it) {
        Window* c = find_window(*it);
        if (!c || !(c->style & WS_VISIBLE)) continue;
        if (window_rect(*it).contains(x, y)) return child_from_point(*it, x, y);
    }
    return parent;
}

Handle window_from_point(int x, int y) {
    for (Handle t : top_level_windows()) {
        Window* w = find_window(t);
        // Enabled state plays no part; a disabled window is still found.
        if (w && (w->style & WS_VISIBLE) && window_rect(t).contains(x, y)) return child_from_point(t, x, y);
    }
    return 0;
}

// next_handle, the input source, pen state and the quit code stay as they are, so handles stay
// unique across resets. The queue is cleared under its lock because other threads may post.
void reset_window_system() {
    auto& ws = state();
    ws.windows.clear();
    ws.classes.clear();
    ws.top_levels.clear();
    ws.timers.clear();
    ws.focus = ws.capture = ws.active = 0;
    ws.quit_posted = false;
    std::lock_guard<std::mutex> guard(ws.queue_lock);
    ws.queue.clear();
}

}  // namespace zal::ws
