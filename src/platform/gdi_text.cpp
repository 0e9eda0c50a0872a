// Text output and measurement with the context's font.
#include <algorithm>
#include <vector>

#include "platform/gdi_impl.h"

namespace zal::gdi {

namespace {

// Mixes each 8-bit channel by alpha / 255 with rounding; white at alpha 128 over black gives (255
// * 128 + 127) / 255 = 128.
uint16_t blend(uint16_t under, uint32_t color, int alpha) {
    uint8_t r, g, b;
    rgb888_from_565(under, r, g, b);
    int cr = color & 0xFF, cg = (color >> 8) & 0xFF, cb = (color >> 16) & 0xFF;
    auto mix = [&](int a, int c) { return (c * alpha + a * (255 - alpha) + 127) / 255; };
    return rgb565_from_color(static_cast<uint32_t>(mix(r, cr) | (mix(g, cg) << 8) | (mix(b, cb) << 16)));
}

// Draws one line with its top at y (context coordinates).
void draw_line(Object& dc, int x, int y, std::u16string_view text) {
    SizedFace* face = face_of(dc.font_handle);
    FaceMetrics m = face_metrics(face);
    int width = text_width(face, text);
    // OPAQUE fills a box of text width by line height with the background colour before the glyphs
    // are blended over it; TRANSPARENT blends onto what is there.
    if (dc.bk_mode == OPAQUE)
        fill_dc_rect(dc, ws::intersect(Rect{x + dc.origin_x, y + dc.origin_y, x + dc.origin_x + width, y + dc.origin_y + m.height}, dc.clip),
                         rgb565_from_color(dc.bk_color));
    Canvas s = canvas_of(dc);
    const LogicalFont* lf = font_of(dc.font_handle);
    // Quality 3 rounds coverage to full or nothing at 128, so each pixel becomes the text colour
    // or stays as it was.
    const bool crisp = lf && lf->quality == 3;
    // base is the baseline; a glyph's first row sits top pixels above it, so with ascent 10 and
    // top 8 it lands two rows below y.
    int pen_x = x + dc.origin_x, base = y + dc.origin_y + m.ascent;
    // Each UTF-16 unit is looked up as its own character; a unit without a glyph adds no advance.
    for (char16_t ch : text) {
        const Glyph* g = face_glyph(face, ch);
        if (!g) continue;
        for (int gy = 0; gy < g->rows; ++gy)
            for (int gx = 0; gx < g->width; ++gx) {
                int alpha = g->coverage[static_cast<size_t>(gy) * g->width + gx];
                if (crisp) alpha = alpha >= 128 ? 255 : 0;
                int px = pen_x + g->left + gx, py = base - g->top + gy;
                if (alpha == 0 || !dc.clip.contains(px, py)) continue;
                uint16_t& p = s.at(px, py);
                p = blend(p, dc.text_color, alpha);
            }
        pen_x += g->advance;
    }
    uint16_t value = rgb565_from_color(dc.text_color);
    if (lf && lf->underline)
        for (int ux = x + dc.origin_x; ux < pen_x; ++ux) put_pixel(dc, ux, base + 1, value);
    if (lf && lf->strike_out)
        for (int ux = x + dc.origin_x; ux < pen_x; ++ux) put_pixel(dc, ux, base - m.ascent / 3, value);
    note_screen_changed();
}

// Splits text into lines at line breaks and, with word breaks, where the
// next word would pass the width.
std::vector<std::u16string> layout_lines(SizedFace* face, std::u16string_view text, int width, bool word_break) {
    std::vector<std::u16string> lines;
    std::u16string line;
    size_t i = 0;
    // i runs up to text.size() so the end acts as a last break: empty text gives one empty line,
    // and "ab\n" gives "ab" and an empty line.
    while (i <= text.size()) {
        if (i == text.size() || text[i] == u'\n') {
            // A CR before the LF is dropped, so "\r\n" breaks like "\n".
            if (!line.empty() && line.back() == u'\r') line.pop_back();
            lines.push_back(line);
            line.clear();
            ++i;
            continue;
        }
        if (word_break) {
            size_t end = i;
            while (end < text.size() && text[end] != u' ' && text[end] != u'\n') ++end;
            std::u16string word(text.substr(i, end - i));
            // A word is measured with the line so far; a word wider than the width on its own
            // stays whole on its line, never split. Trailing spaces are trimmed from the line it
            // leaves.
            if (!line.empty() && text_width(face, line + word) > width) {
                while (!line.empty() && line.back() == u' ') line.pop_back();
                lines.push_back(line);
                line.clear();
            }
            line += word;
            i = end;
            // One space is taken after each word; further spaces are added one per pass as empty
            // words.
            if (i < text.size() && text[i] == u' ') line += u' ', ++i;
            if (i == text.size()) {
                lines.push_back(line);
                break;
            }
            continue;
        }
        line += text[i++];
    }
    return lines;
}

}  // namespace

bool text_out(Handle dc, int x, int y, std::u16string_view text) {
    Object* d = find_dc(dc);
    if (!d) return false;
    draw_line(*d, x, y, text);
    return true;
}

TextSize text_extent(Handle dc, std::u16string_view text) {
    Object* d = find_dc(dc);
    // A bad handle is measured with the default face instead of failing.
    SizedFace* face = face_of(d ? d->font_handle : 0);
    return TextSize{text_width(face, text), face_metrics(face).height};
}

int draw_text(Handle dc, std::u16string_view text, Rect& rect, uint32_t format) {
    Object* d = find_dc(dc);
    if (!d) return 0;
    SizedFace* face = face_of(d->font_handle);
    int line_height = face_metrics(face).height;
    std::vector<std::u16string> lines;
    // DT_SINGLELINE drops CR and LF instead of breaking at them.
    if (format & DT_SINGLELINE) {
        std::u16string one;
        for (char16_t ch : text)
            if (ch != u'\r' && ch != u'\n') one += ch;
        lines.push_back(one);
    } else {
        lines = layout_lines(face, text, rect.width(), (format & DT_WORDBREAK) != 0);
    }
    int total = line_height * static_cast<int>(lines.size());
    // Only right and bottom change, to fit the widest line and all lines; three lines of height 15
    // give bottom = top + 45, and nothing is drawn.
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const auto& l : lines) widest = std::max(widest, text_width(face, l));
        rect.right = rect.left + widest;
        rect.bottom = rect.top + total;
        return total;
    }
    int y = rect.top;
    if ((format & DT_SINGLELINE) && (format & DT_VCENTER)) y = rect.top + (rect.height() - line_height) / 2;
    else if ((format & DT_SINGLELINE) && (format & DT_BOTTOM)) y = rect.bottom - line_height;
    Rect saved = d->clip;
    // The clip is narrowed to rect while drawing and restored after, so text past the rectangle is
    // cut off.
    d->clip = ws::intersect(d->clip, Rect{rect.left + d->origin_x, rect.top + d->origin_y, rect.right + d->origin_x,
                                          rect.bottom + d->origin_y});
    for (const auto& l : lines) {
        int w = text_width(face, l);
        int x = rect.left;
        if (format & DT_CENTER) x = rect.left + (rect.width() - w) / 2;
        else if (format & DT_RIGHT) x = rect.right - w;
        draw_line(*d, x, y, l);
        y += line_height;
    }
    d->clip = saved;
    return total;
}

}  // namespace zal::gdi
