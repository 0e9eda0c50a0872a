// Edit controls, single- and multi-line, with selection and caret. Lines
// of a multi-line control end with CR LF. A multi-line control wraps its
// lines at word ends to its width unless it scrolls sideways
// (ES_AUTOHSCROLL or WS_HSCROLL); the wrapped rows are its lines for the
// line messages too.
#include <algorithm>

#include "ui/control_common.h"

namespace zal::controls {

using namespace ws;

namespace {

// Pixels kept clear between the frame and the text on the left and right.
constexpr int kMargin = 3;

// anchor and caret are indexes into the window text in either order. scroll_x is the horizontal
// scroll in pixels, first_line the first visible row, and dragging is true while a stylus press is
// held.
struct EditState : WindowExtra {
    size_t anchor = 0, caret = 0;   // selection from anchor to caret
    int scroll_x = 0;
    size_t first_line = 0;
    bool dragging = false;
};

// One displayed row: its start index in the text and its length, never counting the CR LF that
// ends it.
struct Line {
    size_t start, length;
};

EditState* state_of(Handle w) {
    Window* win = find_window(w);
    if (!win) return nullptr;
    // The state is created on first use; if extra holds another type, the cast gives null and
    // edit_proc answers 0.
    if (!win->extra) win->extra = std::make_unique<EditState>();
    return dynamic_cast<EditState*>(win->extra.get());
}

bool multiline(const Window& w) { return (w.style & ES_MULTILINE) != 0; }

std::u16string shown(const Window& w, std::u16string_view text) {
    // Password text shows one '*' per character, and all measuring uses this shown form, so widths
    // match what is drawn.
    if (w.style & ES_PASSWORD) return std::u16string(text.size(), u'*');
    return std::u16string(text);
}

bool wraps(const Window& w) { return multiline(w) && !(w.style & (ES_AUTOHSCROLL | WS_HSCROLL)); }

// Splits the hard line [start, start + length) into rows no wider than
// width, breaking after the last space that fits (inside a word when a
// word alone is wider). Spaces at a break stay on the row they end.
void wrap_line(const Window& w, gdi::Handle dc, size_t start, size_t length, int width, std::vector<Line>& out) {
    std::u16string_view text(w.text);
    auto extent = [&](size_t from, size_t count) { return gdi::text_extent(dc, shown(w, text.substr(from, count))).cx; };
    size_t pos = start, end = start + length;
    for (;;) {
        // The rest fits, so it becomes the last row.
        if (extent(pos, end - pos) <= width) {
            out.push_back(Line{pos, end - pos});
            return;
        }
        // Binary search for the longest prefix that fits; low starts at 1, so each row takes at
        // least one character and the loop always advances. For example, with 8-pixel characters
        // and width 50, it settles on low = 6 (48 pixels).
        size_t low = 1, high = end - pos;   // extent of high characters is too wide
        while (low + 1 < high) {
            size_t middle = (low + high) / 2;
            (extent(pos, middle) <= width ? low : high) = middle;
        }
        size_t cut = low;
        // Prefers cutting after the last space inside the prefix that fits; with no space, the cut
        // stays at low, inside the word.
        for (size_t i = low; i > 0; --i)
            if (text[pos + i - 1] == u' ') {
                cut = i;
                break;
            }
        while (pos + cut < end && text[pos + cut] == u' ') ++cut;
        out.push_back(Line{pos, cut});
        pos += cut;
        if (pos >= end) return;
    }
}

std::vector<Line> lines_of(Handle w) {
    Window* win = find_window(w);
    const std::u16string& text = win->text;
    // A single-line control is one line holding the whole text, CR LF included.
    if (!multiline(*win)) return {Line{0, text.size()}};
    gdi::Handle dc = 0;
    int width = client_rect(w).width() - 2 * kMargin;
    // A drawing context is taken only when wrapping applies and there is positive width. Without
    // one, each hard line stays a single row.
    if (wraps(*win) && width > 0) {
        dc = gdi::get_dc(w);
        gdi::select_object(dc, win->font);
    }
    std::vector<Line> lines;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(u'\n', start);
        size_t length = (end == std::u16string::npos ? text.size() : end) - start;
        // The CR of a CR LF is dropped from the line's length. For example, "ab\r\ncd" gives lines
        // {0,2} and {4,2}, and text ending in a line break gets a final empty line.
        if (end != std::u16string::npos && length > 0 && text[end - 1] == u'\r') --length;
        // Empty hard lines are not wrapped but still add one empty row.
        if (dc && length > 0) wrap_line(*win, dc, start, length, width, lines);
        else lines.push_back(Line{start, length});
        if (end == std::u16string::npos) break;
        start = end + 1;
    }
    if (dc) gdi::release_dc(w, dc);
    return lines;
}

// Finds the last line starting at or before pos, so a position on a wrap boundary belongs to the
// later row; for example, with rows {0,5} and {5,4}, position 5 is row 1.
size_t line_of(const std::vector<Line>& lines, size_t pos) {
    for (size_t i = lines.size(); i-- > 0;)
        if (pos >= lines[i].start) return i;
    return 0;
}

int line_height(gdi::Handle dc) { return gdi::text_extent(dc, u"Ag").cy; }

// Keeps the caret inside the visible part.
void scroll_to_caret(Handle w) {
    Window* win = find_window(w);
    EditState* s = state_of(w);
    if (!win || !s) return;
    gdi::Handle dc = gdi::get_dc(w);
    gdi::select_object(dc, win->font);
    auto lines = lines_of(w);
    size_t li = line_of(lines, s->caret);
    // x is the pixel width of the caret's row up to the caret.
    int x = gdi::text_extent(dc, shown(*win, std::u16string_view(win->text).substr(lines[li].start, s->caret - lines[li].start))).cx;
    int width = client_rect(w).width() - 2 * kMargin;
    // Keeps x between scroll_x and scroll_x + width - 1; for example, width 100 and x = 130 with
    // scroll_x 0 give scroll_x = 31.
    if (x - s->scroll_x > width - 1) s->scroll_x = x - width + 1;
    if (x < s->scroll_x) s->scroll_x = x;
    if (wraps(*win)) s->scroll_x = 0;
    if (multiline(*win)) {
        // The count of whole rows fitting inside the frame, at least 1; first_line moves just
        // enough to keep the caret's row among them.
        int visible = std::max(1, (client_rect(w).height() - 2) / line_height(dc));
        if (li < s->first_line) s->first_line = li;
        if (li >= s->first_line + static_cast<size_t>(visible)) s->first_line = li - visible + 1;
    }
    gdi::release_dc(w, dc);
}

size_t position_at(Handle w, int x, int y) {
    Window* win = find_window(w);
    EditState* s = state_of(w);
    gdi::Handle dc = gdi::get_dc(w);
    gdi::select_object(dc, win->font);
    auto lines = lines_of(w);
    size_t li = 0;
    if (multiline(*win)) {
        // The row is found from y below the one-pixel frame and clamped to the last line; a
        // single-line control ignores y.
        int row = std::max(0, (y - 1) / line_height(dc));
        li = std::min(lines.size() - 1, s->first_line + static_cast<size_t>(row));
    }
    const Line& line = lines[li];
    int target = x - kMargin + s->scroll_x;
    size_t best = line.start;
    // Picks the character boundary nearest the target. With 8-pixel characters and target 13, the
    // midpoints are 4, 12 and 20, so the loop stops at i = 2, position 16 pixels.
    for (size_t i = 0; i <= line.length; ++i) {
        int cx = gdi::text_extent(dc, shown(*win, std::u16string_view(win->text).substr(line.start, i))).cx;
        int next = i < line.length ? gdi::text_extent(dc, shown(*win, std::u16string_view(win->text).substr(line.start, i + 1))).cx : cx;
        best = line.start + i;
        if (target < (cx + next) / 2) break;
    }
    gdi::release_dc(w, dc);
    return best;
}

void paint(Handle w) {
    Window* win = find_window(w);
    EditState* s = state_of(w);
    if (!win || !s) return;
    bool read_only = (win->style & ES_READONLY) != 0;
    // A read-only control asks its parent for static colours instead of edit colours.
    ControlPaint p = begin_control_paint(w, read_only ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT, gdi::kColorWindow);
    gdi::frame_rect(p.dc, p.rect, is_enabled(w) ? 0 : gdi::kColorShadow);
    int height = line_height(p.dc);
    auto lines = lines_of(w);
    size_t sel_from = std::min(s->anchor, s->caret), sel_to = std::max(s->anchor, s->caret);
    bool focused = get_focus() == w;
    Rect inner{1, 1, p.rect.right - 1, p.rect.bottom - 1};
    gdi::Handle dc = p.dc;
    // Multi-line text starts just under the frame; a single line is centred vertically.
    int top = multiline(*win) ? 1 : (p.rect.height() - height) / 2;
    for (size_t li = multiline(*win) ? s->first_line : 0; li < lines.size(); ++li) {
        if (top >= inner.bottom) break;
        const Line& line = lines[li];
        std::u16string text = shown(*win, std::u16string_view(win->text).substr(line.start, line.length));
        int x0 = kMargin - s->scroll_x;
        // Centre and right alignment apply only to single-line controls and ignore scroll_x.
        if (!multiline(*win) && (win->style & (ES_CENTER | ES_RIGHT))) {
            int width = gdi::text_extent(dc, text).cx;
            x0 = (win->style & ES_CENTER) ? (p.rect.width() - width) / 2 : p.rect.width() - kMargin - width;
        }
        // The row extends right by the scroll amount so text scrolled left is not clipped early.
        Rect row{x0, top, inner.right + s->scroll_x, top + height};
        gdi::draw_text(dc, text, row, gdi::DT_SINGLELINE);
        // The selected part again, inverted.
        size_t a = std::clamp(sel_from, line.start, line.start + line.length) - line.start;
        size_t b = std::clamp(sel_to, line.start, line.start + line.length) - line.start;
        if (b > a && focused) {
            int xa = x0 + gdi::text_extent(dc, text.substr(0, a)).cx, xb = x0 + gdi::text_extent(dc, text.substr(0, b)).cx;
            gdi::fill_solid(dc, Rect{std::max(xa, inner.left), top, std::min(xb, inner.right), top + height}, gdi::kColorHighlight);
            uint32_t old = gdi::set_text_color(dc, gdi::kColorHighlightText);
            Rect sel{xa, top, xb, top + height};
            gdi::draw_text(dc, text.substr(a, b - a), sel, gdi::DT_SINGLELINE);
            gdi::set_text_color(dc, old);
        }
        // The caret is drawn only on the row line_of chooses, so at a wrap boundary it shows at
        // the start of the next row; it is also skipped when scrolled out of the inner area.
        if (focused && s->caret >= line.start && s->caret <= line.start + line.length && line_of(lines, s->caret) == li) {
            int cx = x0 + gdi::text_extent(dc, text.substr(0, s->caret - line.start)).cx;
            if (cx >= inner.left && cx < inner.right) gdi::fill_solid(dc, Rect{cx, top, cx + 1, top + height}, 0);
        }
        top += height;
    }
    // Text scrolled to the left is drawn over the border: draw it again.
    gdi::frame_rect(p.dc, p.rect, is_enabled(w) ? 0 : gdi::kColorShadow);
    end_control_paint(w, p);
}

// Scrolling comes before the repaint so the repaint uses the new offsets.
void changed(Handle w) {
    scroll_to_caret(w);
    invalidate_rect(w, nullptr, true);
}

void replace_selection(Handle w, const std::u16string& with, bool notify) {
    Window* win = find_window(w);
    EditState* s = state_of(w);
    if (!win || !s) return;
    // Both ends are clamped to the text. For example, "hello" with 1..3 selected and "XY" gives
    // "hXYlo" with the caret collapsed at 3.
    size_t from = std::min(s->anchor, s->caret), to = std::max(s->anchor, s->caret);
    from = std::min(from, win->text.size());
    to = std::min(to, win->text.size());
    win->text.replace(from, to - from, with);
    s->anchor = s->caret = from + with.size();
    changed(w);
    if (notify) notify_parent(w, EN_CHANGE);
}

void move_caret(Handle w, size_t to, bool extend) {
    EditState* s = state_of(w);
    s->caret = to;
    // extend keeps the anchor, which is how dragging grows the selection.
    if (!extend) s->anchor = to;
    changed(w);
}

void key_down(Handle w, uint32_t key) {
    Window* win = find_window(w);
    EditState* s = state_of(w);
    const std::u16string& t = win->text;
    auto lines = lines_of(w);
    size_t li = line_of(lines, s->caret);
    size_t column = s->caret - lines[li].start;
    switch (key) {
        case VK_LEFT:
            // A CR LF is stepped over as one position, in both directions.
            if (s->caret > 0) move_caret(w, s->caret >= 2 && t[s->caret - 1] == u'\n' && t[s->caret - 2] == u'\r' ? s->caret - 2 : s->caret - 1, false);
            break;
        case VK_RIGHT:
            if (s->caret < t.size()) move_caret(w, t[s->caret] == u'\r' && s->caret + 1 < t.size() && t[s->caret + 1] == u'\n' ? s->caret + 2 : s->caret + 1, false);
            break;
        case VK_HOME: move_caret(w, lines[li].start, false); break;
        case VK_END: move_caret(w, lines[li].start + lines[li].length, false); break;
        case VK_UP:
            // Moving up or down keeps the column, cut to the target row's length.
            if (li > 0) move_caret(w, lines[li - 1].start + std::min(column, lines[li - 1].length), false);
            break;
        case VK_DOWN:
            if (li + 1 < lines.size()) move_caret(w, lines[li + 1].start + std::min(column, lines[li + 1].length), false);
            break;
        case VK_DELETE:
            if (win->style & ES_READONLY) break;
            // With no selection, one character ahead (both for CR LF) is selected first, so
            // deleting is a replace with empty text; a selection is deleted as a whole.
            if (s->anchor == s->caret && s->caret < t.size())
                s->caret += (t[s->caret] == u'\r' && s->caret + 1 < t.size() && t[s->caret + 1] == u'\n') ? 2 : 1;
            replace_selection(w, u"", true);
            break;
        default: break;
    }
}

void typed(Handle w, char16_t ch) {
    Window* win = find_window(w);
    EditState* s = state_of(w);
    if (win->style & ES_READONLY) return;
    // Backspace mirrors Delete backwards: it selects the previous character, or CR LF, when
    // nothing is selected.
    if (ch == 8) {
        if (s->anchor == s->caret && s->caret > 0)
            s->caret -= (s->caret >= 2 && win->text[s->caret - 1] == u'\n' && win->text[s->caret - 2] == u'\r') ? 2 : 1;
        replace_selection(w, u"", true);
        return;
    }
    if (ch == u'\r') {
        // Enter inserts CR LF in multi-line controls and is ignored in single-line ones.
        if (multiline(*win)) replace_selection(w, u"\r\n", true);
        return;
    }
    // Other control characters are dropped; ES_NUMBER then lets only the digits 0 to 9 through.
    if (ch < 32) return;
    if ((win->style & ES_NUMBER) && (ch < u'0' || ch > u'9')) return;
    replace_selection(w, std::u16string(1, ch), true);
}

}  // namespace

intptr_t edit_proc(Handle w, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    EditState* s = state_of(w);
    Window* win = find_window(w);
    if (!s || !win) return 0;
    switch (message) {
        case WM_PAINT: paint(w); return 0;
        case WM_SETFOCUS:
            invalidate_rect(w, nullptr, true);
            notify_parent(w, EN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            invalidate_rect(w, nullptr, true);
            notify_parent(w, EN_KILLFOCUS);
            return 0;
        case WM_LBUTTONDOWN:
            set_focus(w);
            set_capture(w);
            s->dragging = true;
            // A press places both anchor and caret at the tapped position; capture keeps the
            // drag's moves and release here.
            move_caret(w, position_at(w, signed_low(lparam), signed_high(lparam)), false);
            return 0;
        case WM_MOUSEMOVE:
            if (s->dragging) move_caret(w, position_at(w, signed_low(lparam), signed_high(lparam)), true);
            return 0;
        case WM_LBUTTONUP:
            if (s->dragging) {
                s->dragging = false;
                release_capture();
            }
            return 0;
        case WM_KEYDOWN: key_down(w, static_cast<uint32_t>(wparam)); return 0;
        case WM_CHAR: typed(w, static_cast<char16_t>(wparam)); return 0;
        case WM_SETTEXT:
            // Default processing stores the text; after that, the selection and scrolling start
            // over at 0 and the parent gets EN_CHANGE.
            def_window_proc(w, message, wparam, lparam);
            if ((win = find_window(w))) {
                s->anchor = s->caret = 0;
                s->scroll_x = 0;
                s->first_line = 0;
                notify_parent(w, EN_CHANGE);
            }
            return 1;
        case EM_GETSEL: {
            size_t from = std::min(s->anchor, s->caret), to = std::max(s->anchor, s->caret);
            return static_cast<intptr_t>(make_long(static_cast<uint32_t>(from), static_cast<uint32_t>(to)));
        }
        case EM_SETSEL: {
            // The anchor is set to start and the caret to end, so the caret may lie before the
            // anchor. A negative start collapses at the caret; a negative end means the end of the
            // text. For example, (2, -1) on 10 characters selects 2..10.
            auto start = static_cast<int32_t>(wparam), end = static_cast<int32_t>(lparam);
            size_t size = win->text.size();
            if (start < 0) {
                s->anchor = s->caret = std::min(s->caret, size);
            } else {
                s->anchor = std::min<size_t>(static_cast<size_t>(start), size);
                s->caret = end < 0 ? size : std::min<size_t>(static_cast<size_t>(end), size);
            }
            changed(w);
            return 0;
        }
        case EM_REPLACESEL: {
            const auto* text = reinterpret_cast<const std::u16string*>(lparam);
            // A null pointer deletes the selection; this path never sends EN_CHANGE.
            replace_selection(w, text ? *text : std::u16string(), false);
            return 0;
        }
        // Counts displayed rows, wrapped rows included.
        case EM_GETLINECOUNT: return static_cast<intptr_t>(lines_of(w).size());
        case EM_LINEINDEX: {
            auto lines = lines_of(w);
            auto line = static_cast<int32_t>(wparam);
            // A negative row gives the start of the caret's row; a row past the end gives -1.
            if (line < 0) return static_cast<intptr_t>(lines[line_of(lines, s->caret)].start);
            return static_cast<size_t>(line) < lines.size() ? static_cast<intptr_t>(lines[line].start) : -1;
        }
        case EM_LINELENGTH: {
            auto lines = lines_of(w);
            auto index = static_cast<int32_t>(wparam);
            // wparam here is a character index, not a row: the answer is the length of the row
            // holding that index, with the index clamped to the text. A negative value uses the
            // caret's row.
            if (index < 0) return static_cast<intptr_t>(lines[line_of(lines, s->caret)].length);
            return static_cast<intptr_t>(lines[line_of(lines, std::min<size_t>(static_cast<size_t>(index), win->text.size()))].length);
        }
        case EM_GETLINE: {
            // Inside the runtime the line travels as a std::u16string.
            auto lines = lines_of(w);
            auto* out = reinterpret_cast<std::u16string*>(lparam);
            // An out-of-range row or a null pointer answers 0; otherwise the row is copied without
            // its CR LF and its length is returned.
            if (wparam >= lines.size() || !out) return 0;
            *out = win->text.substr(lines[wparam].start, lines[wparam].length);
            return static_cast<intptr_t>(out->size());
        }
        case EM_SETREADONLY:
            // Typing and deleting check this style bit each time, so the change takes effect at
            // once.
            if (wparam) win->style |= ES_READONLY;
            else win->style &= ~ES_READONLY;
            invalidate_rect(w, nullptr, true);
            return 1;
        case WM_ENABLE: invalidate_rect(w, nullptr, true); return 0;
        default: return def_window_proc(w, message, wparam, lparam);
    }
}

}  // namespace zal::controls
