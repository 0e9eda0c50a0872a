/*
 * Builds strip fonts by measuring every code of a system face through the GDI layer, placing the
 * glyphs side by side with a gap after each, and rendering them once into a keyed strip surface;
 * text is then drawn as one slice of that strip per character. Created fonts are owned by a static
 * map keyed by the arena address of a token block, and that address is the font's handle, so
 * release and lookup first check that the font is in the map. The wrapped-text routine narrows the
 * clip, lays out words, restores the clip and leaves the top of the last line in the font.
 */
#include "game/strip_font.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <unordered_map>

#include "game/blit.h"
#include "platform/arena.h"
#include "platform/gdi.h"
#include "platform/screen.h"

namespace zal::game {

namespace {

// Logical pixels per inch of the device screen.
constexpr int kPixelsPerInch = 96;
// Font quality that draws each pixel fully or not at all, so no glyph edge
// is blended with the key colour.
constexpr int kNonAntialiased = 3;

// Read both when a font is made, to decide how many glyphs it gets, and on every lookup in
// glyph_of, so lowering it later makes codes at or above the new count draw as code 0 even in
// fonts made earlier.
int g_glyph_count = 255;

// A function-local static, built on first use; it owns every live font, keyed by handle.
std::unordered_map<uint32_t, std::unique_ptr<StripFont>>& live_fonts() {
    static std::unordered_map<uint32_t, std::unique_ptr<StripFont>> map;
    return map;
}

// Null only for a font made with no glyphs. Any code at or above the current count or the font's
// own size falls back to glyph 0: with 255 glyphs, code 9786 draws as code 0.
const StripGlyph* glyph_of(const StripFont& font, char16_t c) {
    if (font.glyphs.empty()) return nullptr;
    size_t index = c < g_glyph_count && c < font.glyphs.size() ? c : 0;
    return &font.glyphs[index];
}

gdi::Handle make_gdi_font(const StripFontRequest& r) {
    gdi::LogicalFont lf;
    // Points become pixels at 96 per inch with truncating division: 12 points gives -16, and 10
    // points gives -(960 / 72) = -13.
    lf.height = -(kPixelsPerInch * r.points / 72);
    lf.weight = (r.style & 1) ? 700 : 400;
    lf.italic = (r.style & 2) != 0;
    lf.underline = (r.style & 4) != 0;
    lf.strike_out = (r.style & 8) != 0;
    lf.quality = kNonAntialiased;
    lf.face = r.face;
    return gdi::create_font(lf);
}

// Glyph positions and the strip's size from the face's measures.
void lay_out_glyphs(StripFont& font, gdi::Handle gdi_font, int count) {
    // The screen device context is used only for measuring; the previous object is selected back
    // before the context is released.
    gdi::Handle dc = gdi::get_dc(0);
    gdi::Handle previous = gdi::select_object(dc, gdi_font);
    font.height = gdi::text_extent(dc, u"A").cy;
    // The gap after each glyph is as wide as the line is high, leaving room for pixels that
    // overhang the advance.
    font.spacing = font.height;
    int64_t position = 0;
    font.glyphs.resize(static_cast<size_t>(count));
    for (int c = 0; c < count; ++c) {
        char16_t code = static_cast<char16_t>(c);
        int width = gdi::text_extent(dc, std::u16string_view(&code, 1)).cx;
        // Each glyph takes its width plus spacing plus one column. With spacing 16 and widths of
        // 7, glyphs start at 0, 24 and 48. The 64-bit position is capped at INT32_MAX so a huge
        // glyph count cannot wrap the stored x.
        font.glyphs[c] = StripGlyph{static_cast<int32_t>(std::min<int64_t>(position, INT32_MAX)), width};
        position += static_cast<int64_t>(width) + font.spacing + 1;
    }
    gdi::select_object(dc, previous);
    gdi::release_dc(0, dc);
}

}  // namespace

int strip_glyph_count() { return g_glyph_count; }
void set_strip_glyph_count(int count) { g_glyph_count = std::clamp(count, 0, 65536); }

StripFont* strip_font_create(const StripFontRequest& request) {
    // The token is taken first because its arena address becomes the handle; every later failure
    // frees it again.
    void* token = arena::alloc(nullptr, 8);
    if (token == nullptr) return nullptr;
    auto font = std::make_unique<StripFont>();
    gdi::Handle gdi_font = make_gdi_font(request);
    lay_out_glyphs(*font, gdi_font, g_glyph_count);
    int64_t width = 0;
    // Strip width ends after the last glyph's gap; an odd total is then rounded up to even, so
    // 6121 becomes 6122.
    if (!font->glyphs.empty()) width = font->glyphs.back().x + int64_t{font->glyphs.back().width} + font->spacing + 1;
    width += width & 1;
    const uint16_t key = rgb565_from_color(request.key);
    // Widths above INT32_MAX give no strip. A font with no glyphs still gets a 2 by 1 surface,
    // because of the minimums.
    font->strip = width <= INT32_MAX ? surface_create_strip(std::max<int>(static_cast<int>(width), 2),
                                                            std::max(font->height, 1))
                                     : nullptr;
    // On failure the GDI font and the token are freed, and the unique_ptr deletes the half-built
    // font.
    if (font->strip == nullptr) {
        gdi::delete_object(gdi_font);
        arena::free(token);
        return nullptr;
    }
    Surface& strip = *font->strip;
    // Filling with the key first makes every pixel the text does not touch transparent to keyed
    // blits.
    for (int y = 0; y < strip.height; ++y) std::fill_n(strip.row(y), strip.width, key);
    gdi::Handle dc = gdi::create_pixels_dc(strip.pixels, strip.width, strip.height);
    gdi::set_text_color(dc, request.text_colour);
    gdi::set_bk_color(dc, request.key);
    // Transparent background mode with a non-antialiased face means text output writes only
    // text-colour pixels, so no blended edge can miss the key.
    gdi::set_bk_mode(dc, gdi::TRANSPARENT);
    gdi::select_object(dc, gdi_font);
    for (size_t c = 0; c < font->glyphs.size(); ++c) {
        char16_t code = static_cast<char16_t>(c);
        gdi::text_out(dc, font->glyphs[c].x, 0, std::u16string_view(&code, 1));
    }
    gdi::release_dc(0, dc);
    gdi::delete_object(gdi_font);
    strip.key = key;
    // The handle is set and the map entry made only after every step has succeeded.
    font->handle = arena::address_of(token);
    StripFont* result = font.get();
    live_fonts()[result->handle] = std::move(font);
    return result;
}

void strip_font_release(StripFont* font) {
    if (font == nullptr) return;
    auto it = live_fonts().find(font->handle);
    // Both the handle and the pointer must match, so a stale pointer whose handle now names
    // another font is ignored.
    if (it == live_fonts().end() || it->second.get() != font) return;
    surface_release(font->strip);
    arena::free(arena::pointer_from(font->handle));
    // Erasing destroys the StripFont, so the pointer passed in is dangling afterwards.
    live_fonts().erase(it);
}

StripFont* strip_font_from_handle(uint32_t handle) {
    if (handle == 0) return nullptr;
    auto it = live_fonts().find(handle);
    return it == live_fonts().end() ? nullptr : it->second.get();
}

// Sums advances only; the spacing gap is not counted. The sum is capped at INT32_MAX.
int strip_text_width(const StripFont& font, std::u16string_view text) {
    int64_t width = 0;
    for (char16_t c : text)
        if (const StripGlyph* g = glyph_of(font, c)) width += g->width;
    return static_cast<int>(std::min<int64_t>(width, INT32_MAX));
}

// Each blit covers width plus spacing columns so overhang is drawn, and the strip's key hides the
// rest. The pen stops at the area's right edge; a font without glyphs draws nothing.
void draw_strip_text(DrawContext& dc, const StripFont& font, std::u16string_view text, int x, int y) {
    const Rect area = dc.area();
    int64_t pen = x;
    for (char16_t c : text) {
        if (pen >= area.right || pen > INT32_MAX) break;
        const StripGlyph* g = glyph_of(font, c);
        if (g == nullptr) return;
        blit(dc, static_cast<int>(pen), y, *font.strip, {g->x, 0, g->x + g->width + font.spacing, font.height});
        pen += g->width;
    }
}

// Spaces stay in the current word, so its measured width includes the trailing blank; newline, tab
// and carriage return end a word without being added to it. A bottom of -1 clips at INT32_MAX.
int draw_strip_text_wrapped(DrawContext& dc, StripFont& font, std::u16string_view text, Rect box, bool wrap) {
    const Rect saved = dc.clip;
    dc.clip = intersect(dc.area(), {box.left, box.top, box.right, box.bottom == -1 ? INT32_MAX : box.bottom});
    const bool visible = !dc.clip.empty();
    const int64_t height = font.height;
    int64_t x = box.left, top = box.top;
    std::u16string word;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        const bool separator = c == u'\n' || c == u'\t' || c == u'\r';
        if (!separator) word += c;
        if (!separator && c != u' ' && i + 1 != text.size()) continue;
        const int64_t w = strip_text_width(font, word);
        // With the box spanning 0..100, x at 80 and a 30-wide word, 110 passes the right edge, so
        // the word moves to the next line at x 0. A word wider than the whole box stops the
        // layout.
        if (x + w > box.right && wrap) {
            if (box.left + w > box.right) break;
            top += height;
            x = box.left;
            if (box.bottom != -1 && top + height > box.bottom) break;
        }
        // Layout still advances when nothing is visible or the position is outside int32, so the
        // returned line top stays right.
        if (visible && x <= INT32_MAX && top >= INT32_MIN && top <= INT32_MAX)
            draw_strip_text(dc, font, word, static_cast<int>(x), static_cast<int>(top));
        x += w;
        word.clear();
        // The newline starts a fresh line after the word. A tab adds tab_spaces blank widths, and
        // a carriage return only ends the word.
        if (c == u'\n') {
            x = box.left;
            top += height;
        } else if (c == u'\t') {
            x += int64_t{font.tab_spaces} * strip_text_width(font, u" ");
        }
    }
    dc.clip = saved;
    // The final top is clamped into int32 range before it is stored and returned.
    font.line_top = static_cast<int32_t>(std::clamp<int64_t>(top, INT32_MIN, INT32_MAX));
    return font.line_top;
}

}  // namespace zal::game
