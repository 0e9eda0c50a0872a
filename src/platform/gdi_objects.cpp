// Device contexts and drawing objects.
#include <algorithm>

#include "platform/gdi_impl.h"
#include "platform/screen.h"
#include "platform/text.h"

namespace zal::gdi {

namespace {

// Every object, contexts included, lives in one map by handle; handles count up from 1 and are
// never handed out twice, so 0 names nothing. stock holds each stock index's handle once made.
struct Table {
    std::unordered_map<Handle, Object> objects;
    Handle next = 1;
    Handle stock[SYSTEM_FONT + 1] = {};
};

Table& table() {
    static Table t;
    return t;
}

Handle add(Object object) {
    Table& t = table();
    Handle h = t.next++;
    t.objects.emplace(h, std::move(object));
    return h;
}

// A new context starts with the black pen, the white brush and its window's font, or 0 (the
// default font) for no window.
Handle make_dc(ws::Handle window, const Rect& client_screen, const Rect& clip) {
    Object dc;
    dc.kind = Kind::DeviceContext;
    dc.window = window;
    dc.origin_x = client_screen.left;
    dc.origin_y = client_screen.top;
    dc.clip = clip;
    dc.pen = get_stock_object(BLACK_PEN);
    dc.brush = get_stock_object(WHITE_BRUSH);
    dc.font_handle = 0;
    if (ws::Window* w = ws::find_window(window)) dc.font_handle = w->font;
    return add(std::move(dc));
}

}  // namespace

Object* find_object(Handle handle, Kind kind) {
    auto& objects = table().objects;
    auto it = objects.find(handle);
    return it != objects.end() && it->second.kind == kind ? &it->second : nullptr;
}

Object* find_dc(Handle dc) { return find_object(dc, Kind::DeviceContext); }

Handle get_dc(ws::Handle window) {
    const Screen& s = device_screen();
    // Window 0 gets a context on the whole screen that belongs to no window.
    if (window == 0) return make_dc(0, Rect{0, 0, s.width, s.height}, Rect{0, 0, s.width, s.height});
    if (!ws::is_window(window)) return 0;
    // An invisible window gets an empty clip, so its context draws nothing; a visible one is
    // clipped to the part of its client area that shows.
    Rect clip = ws::is_visible(window) ? ws::intersect(ws::visible_screen_rect(window), ws::client_screen_rect(window)) : Rect{};
    return make_dc(window, ws::client_screen_rect(window), clip);
}

// Built like a screen context with origin 0, 0, so context coordinates are block coordinates; the
// block is attached after add, found again by handle.
Handle create_pixels_dc(uint16_t* pixels, int width, int height) {
    if (!pixels || width < 1 || height < 1) return 0;
    Handle dc = make_dc(0, Rect{0, 0, width, height}, Rect{0, 0, width, height});
    Object& o = table().objects[dc];
    o.canvas = pixels;
    o.canvas_width = width;
    o.canvas_height = height;
    return dc;
}

bool is_pixels_dc(Handle dc) {
    Object* o = find_dc(dc);
    return o && o->canvas;
}

void forget_pixels(const uint16_t* pixels) {
    if (!pixels) return;
    // Only contexts on this block are removed; pens, brushes and fonts stay.
    std::erase_if(table().objects, [&](const auto& entry) {
        return entry.second.kind == Kind::DeviceContext && entry.second.canvas == pixels;
    });
}

Handle get_window_dc(ws::Handle window) {
    if (!ws::is_window(window)) return 0;
    Rect outer = ws::window_rect(window);
    // The origin is the outer corner and the clip is not narrowed to the client area, so caption
    // and border can be drawn.
    Rect clip = ws::is_visible(window) ? ws::visible_screen_rect(window) : Rect{};
    return make_dc(window, outer, clip);
}

// The window argument is not checked; any context handle is released.
bool release_dc(ws::Handle, Handle dc) {
    if (!find_dc(dc)) return false;
    table().objects.erase(dc);
    return true;
}

Handle begin_paint(ws::Handle window, PaintInfo& info) {
    ws::Window* w = ws::find_window(window);
    if (!w) return 0;
    // With nothing invalid the whole client area is painted; the invalid area and the pending
    // erase are taken and cleared before any drawing.
    info.paint = w->invalid.empty() ? ws::client_rect(window) : w->invalid;
    info.erase = w->erase_pending;
    w->invalid = Rect{};
    w->erase_pending = false;
    Handle dc = get_dc(window);
    if (Object* o = find_dc(dc)) {
        // The paint area is in client coordinates, shifted by the origin to narrow the clip in
        // screen coordinates.
        Rect area{o->origin_x + info.paint.left, o->origin_y + info.paint.top, o->origin_x + info.paint.right,
                  o->origin_y + info.paint.bottom};
        o->clip = ws::intersect(o->clip, area);
    }
    if (info.erase) {
        // The handler gets the new context as its first parameter; afterwards text and background
        // colours go back to black on white, whatever the handler set.
        ws::send_message(window, ws::WM_ERASEBKGND, dc, 0);
        // Looked up again because the handler may have released the context.
        if (Object* o = find_dc(dc)) {
            o->text_color = 0;
            o->bk_color = 0xFFFFFF;
        }
    }
    return dc;
}

bool end_paint(ws::Handle window, Handle dc) { return release_dc(window, dc); }

Handle create_pen(int style, int width, uint32_t color) {
    Object o;
    o.kind = Kind::Pen;
    o.pen_style = style;
    // Widths below 1 become 1; colours keep only their low 24 bits.
    o.pen_width = std::max(width, 1);
    o.color = color & 0xFFFFFF;
    return add(std::move(o));
}

Handle create_solid_brush(uint32_t color) {
    Object o;
    o.kind = Kind::Brush;
    o.color = color & 0xFFFFFF;
    return add(std::move(o));
}

Handle create_font(const LogicalFont& font) {
    Object o;
    o.kind = Kind::Font;
    o.font = font;
    return add(std::move(o));
}

Handle get_stock_object(int index) {
    // Indexes 9 to 12 make no object and answer 0.
    if (index < 0 || index > SYSTEM_FONT) return 0;
    Table& t = table();
    if (t.stock[index]) return t.stock[index];
    // Indexed by stock brush number: WHITE_BRUSH 0 through BLACK_BRUSH 4.
    static const uint32_t kGrays[] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x000000};
    Handle h = 0;
    if (index <= BLACK_BRUSH) h = create_solid_brush(kGrays[index]);
    else if (index == NULL_BRUSH) {
        h = create_solid_brush(0);
        // A null brush is a black brush flagged null; the fill calls check the flag and draw
        // nothing.
        find_object(h, Kind::Brush)->null_brush = true;
    } else if (index == WHITE_PEN) h = create_pen(PS_SOLID, 1, 0xFFFFFF);
    else if (index == BLACK_PEN) h = create_pen(PS_SOLID, 1, 0);
    else if (index == NULL_PEN) h = create_pen(PS_NULL, 1, 0);
    else if (index == SYSTEM_FONT) h = create_font(LogicalFont{});
    if (!h) return 0;
    // Marked stock so delete_object keeps it; cached so each index gives the same handle until
    // reset_gdi.
    t.objects[h].stock = true;
    t.stock[index] = h;
    return h;
}

bool delete_object(Handle object) {
    auto& objects = table().objects;
    auto it = objects.find(object);
    if (it == objects.end() || it->second.kind == Kind::DeviceContext) return false;
    // Deleting a stock object answers true but keeps it; contexts are refused here and go through
    // release_dc.
    if (!it->second.stock) objects.erase(it);
    return true;
}

Handle select_object(Handle dc, Handle object) {
    Object* d = find_dc(dc);
    auto& objects = table().objects;
    auto it = objects.find(object);
    if (!d || it == objects.end()) return 0;
    Handle previous = 0;
    switch (it->second.kind) {
        case Kind::Pen: previous = d->pen, d->pen = object; break;
        case Kind::Brush: previous = d->brush, d->brush = object; break;
        // A context whose font is 0 reports the stock system font as previous, so selecting it
        // back later still works with a real font handle.
        case Kind::Font: previous = d->font_handle ? d->font_handle : get_stock_object(SYSTEM_FONT), d->font_handle = object; break;
        case Kind::DeviceContext: return 0;
    }
    return previous;
}

bool is_font(Handle object) { return find_object(object, Kind::Font) != nullptr; }

const LogicalFont* font_of(Handle font) {
    Object* o = find_object(font, Kind::Font);
    return o ? &o->font : nullptr;
}

SizedFace* face_of(Handle font) {
    static const LogicalFont kDefault;
    const LogicalFont* f = font_of(font);
    if (!f) f = &kDefault;
    FontSpec spec;
    // The handheld's system face names draw with the default face.
    std::string face = lower_ascii(f->face);
    // Compared lower-cased: an empty name and these three names keep FontSpec's default face.
    if (!face.empty() && face != "ms sans serif" && face != "tahoma" && face != "system") spec.face = f->face;
    // Negative heights are pixel heights; 0 gives 12; positive ones are scaled by 4/5, so 15 gives
    // 12. Weights from 600 up are bold, so 700 is bold and 400 is not.
    spec.height = f->height < 0 ? -f->height : (f->height == 0 ? 12 : f->height * 4 / 5);
    spec.bold = f->weight >= 600;
    spec.italic = f->italic;
    return sized_face(spec);
}

uint32_t set_text_color(Handle dc, uint32_t color) {
    Object* d = find_dc(dc);
    // A bad handle answers 0xFFFFFFFF; otherwise the previous colour, the new one kept to 24 bits.
    if (!d) return 0xFFFFFFFF;
    uint32_t previous = d->text_color;
    d->text_color = color & 0xFFFFFF;
    return previous;
}

uint32_t set_bk_color(Handle dc, uint32_t color) {
    Object* d = find_dc(dc);
    if (!d) return 0xFFFFFFFF;
    uint32_t previous = d->bk_color;
    d->bk_color = color & 0xFFFFFF;
    return previous;
}

int set_bk_mode(Handle dc, int mode) {
    Object* d = find_dc(dc);
    // Any other mode answers 0 and leaves the context unchanged.
    if (!d || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    int previous = d->bk_mode;
    d->bk_mode = mode;
    return previous;
}

void reset_gdi() {
    Table& t = table();
    t.objects.clear();
    // next is not reset, so handles from before the reset name nothing afterwards.
    std::fill(std::begin(t.stock), std::end(t.stock), 0);
}

}  // namespace zal::gdi
