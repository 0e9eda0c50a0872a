/*
 * Draws text in fixed-cell bitmap fonts whose glyph data holds 16 bytes per character, one byte
 * per row, leftmost pixel in the high bit. Fonts from cell_font_create live in a registry keyed by
 * a 32-bit handle. The handle is the arena address of an 8-byte token allocated only to make it
 * unique, and cell_font_release frees the token and the font together. draw_cell_text_wrapped
 * splits text into words and lines and calls draw_cell_text for each word.
 */
#include "game/cell_text.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <unordered_map>

#include "platform/arena.h"
#include "platform/file_io.h"

namespace zal::game {

namespace {

std::unordered_map<uint32_t, std::unique_ptr<CellFont>>& live_fonts() {
    static std::unordered_map<uint32_t, std::unique_ptr<CellFont>> map;
    return map;
}

void draw_glyph(DrawContext& dc, const Rect& area, const std::vector<uint8_t>& glyphs, unsigned code, int64_t x,
                int64_t y, uint16_t colour) {
    // Only the low 8 bits of the code pick a glyph; a table too short for that glyph draws
    // nothing.
    size_t at = static_cast<size_t>(code & 0xFF) * 16;
    if (at + 16 > glyphs.size()) return;
    if (x + 8 <= area.left || x >= area.right || y + 16 <= area.top || y >= area.bottom) return;
    for (int row = 0; row < 16; ++row) {
        int64_t py = y + row;
        if (py < area.top || py >= area.bottom) continue;
        uint8_t bits = glyphs[at + row];
        uint16_t* line = dc.target->row(static_cast<int>(py));
        for (int bit = 0; bit < 8; ++bit) {
            int64_t px = x + bit;
            if ((bits & (0x80 >> bit)) != 0 && px >= area.left && px < area.right) dc.put(line + px, colour);
        }
    }
}

}  // namespace

void draw_cell_text(DrawContext& dc, const std::vector<uint8_t>& glyphs, const std::u16string& text, int align,
                    int x, int y, uint16_t colour, int cell_width) {
    Rect area = dc.area();
    if (text.empty() || glyphs.empty() || area.empty()) return;
    const int64_t width = dc.target->width, length = static_cast<int64_t>(text.size());
    // Align 0 starts at x, 2 centres and 3 right-aligns on the target's width at 9 pixels a
    // character, and any other value starts at 0. For example, width 320 and 10 characters
    // right-aligned start at 321 - 90 = 231.
    int64_t start = align == 0 ? x : align == 2 ? (width + 1 - 9 * length) / 2 : align == 3 ? width + 1 - 9 * length : 0;
    for (char16_t c : text) {
        draw_glyph(dc, area, glyphs, c, start, y, colour);
        start += cell_width;
        // Stops once the pen passes the area's right edge; a negative cell width never stops
        // early.
        if (start > area.right && cell_width >= 0) break;
    }
}

int draw_cell_text_wrapped(DrawContext& dc, const CellFont& font, const std::u16string& text, Rect box,
                           uint16_t colour, bool wrap) {
    const Rect saved = dc.clip;
    // A bottom of -2 only measures: the layout runs but draws nothing. Any negative bottom leaves
    // the height unlimited.
    const bool measure = box.bottom == -2;
    Rect limit{box.left, box.top, box.right, box.bottom < 0 ? INT32_MAX : box.bottom};
    dc.clip = intersect(dc.area(), limit);
    const bool nothing_visible = dc.clip.empty();
    const int64_t cw = font.cell_width, ch = font.cell_height;
    int64_t x = box.left, y = box.top;
    std::u16string word;
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        const bool separator = c == u'\n' || c == u'\t' || c == u'\r';
        if (!separator) word += c;
        // A word ends at a separator, at a space when wrapping, or at the last character; the
        // space stays in the word.
        const bool ends = separator || (wrap && c == u' ') || i + 1 == text.size();
        if (!ends) continue;
        int64_t w = cw * static_cast<int64_t>(word.size());
        if (x + w > box.right && wrap) {
            // A word wider than the whole box ends the layout, as does a new line that would pass
            // the bottom.
            if (box.left + w > box.right) break;
            y += ch;
            x = box.left;
            if (box.bottom >= 0 && y + ch > box.bottom) break;
        }
        if (!measure && !nothing_visible && x >= INT32_MIN && x <= INT32_MAX && y >= INT32_MIN && y <= INT32_MAX)
            draw_cell_text(dc, font.glyphs, word, 0, static_cast<int>(x), static_cast<int>(y), colour, font.cell_width);
        x += w;
        word.clear();
        if (c == u'\n') {
            x = box.left;
            y += ch;
        } else if (c == u'\t') {
            x += 2 * cw;
        }
    }
    dc.clip = saved;
    // The result is the y just below the last line; for example, top 0, cell height 16 and one
    // line give 16.
    return static_cast<int>(std::clamp<int64_t>(y + ch, INT32_MIN, INT32_MAX));
}

CellFont* cell_font_create(const std::string& path, int cell_width, int cell_height) {
    void* token = arena::alloc(nullptr, 8);
    if (token == nullptr) return nullptr;
    auto font = std::make_unique<CellFont>();
    std::string data;
    if (read_whole_file(path, data)) font->glyphs.assign(data.begin(), data.end());
    font->cell_width = cell_width;
    font->cell_height = cell_height;
    font->handle = arena::address_of(token);
    CellFont* result = font.get();
    live_fonts()[result->handle] = std::move(font);
    return result;
}

void cell_font_release(CellFont* font) {
    if (font == nullptr) return;
    auto it = live_fonts().find(font->handle);
    // An unknown or already released font is left alone.
    if (it == live_fonts().end()) return;
    arena::free(arena::pointer_from(font->handle));
    live_fonts().erase(it);
}

CellFont* cell_font_from_handle(uint32_t handle) {
    if (handle == 0) return nullptr;
    auto it = live_fonts().find(handle);
    return it == live_fonts().end() ? nullptr : it->second.get();
}

CellFont& builtin_cell_font() {
    static CellFont font;
    return font;
}

}  // namespace zal::game
