// getclientrect, ptinrect, RGB, enumwindows, enumfontfamilies,
// applications, forms, waitcursor, showstatuswindow and
// __controltoclipboard.
#include <cstring>

#include "core/builtin_args.h"
#include "core/list_ops.h"
#include "platform/arena.h"
#include "platform/font_faces.h"
#include "ui/ui_args.h"
#include "ui/window_builtins.h"
#include "ui/window_record.h"
#include "vm/app_record.h"

namespace zal {

using namespace ws;

namespace {

// An address argument naming at least `bytes` bytes of a live block (a
// memory block, a structure or a text), or null.
uint8_t* address_argument(const Cell& c, size_t bytes) {
    // The cell's own data pointer is used first; otherwise its number is read as an arena address.
    // A block the arena sizes as negative, or smaller than `bytes`, gives null, so a caller that
    // checks for null reads only inside the block.
    void* p = c.data ? c.data : arena::pointer_from(cell_number(&c));
    if (!p) return nullptr;
    long size = arena::block_size(p);
    if (size >= 0 && static_cast<size_t>(size) >= bytes) return static_cast<uint8_t*>(p);
    return nullptr;
}

// Reads the 32-bit word at byte offset 4 * index through memcpy, which also works on unaligned
// blocks.
int32_t word_at(const uint8_t* p, int index) {
    int32_t v;
    std::memcpy(&v, p + 4 * index, 4);
    return v;
}

// A list argument is emptied before it is filled, so results replace its old contents. Null means
// no list was given, and callers then only count.
Var* fresh_list(const Cell& c) {
    Var* list = arg_target(c);
    if (list) list_reset(list);
    return list;
}

// The showstatuswindow switch. It is on at start and read through status_window_switch.
bool g_status_window_switch = true;

}  // namespace

bool status_window_switch() { return g_status_window_switch; }

void bi_getclientrect(Node*) {
    ArgCells a(2);
    Handle window = arg_handle(a[0]);
    uint8_t* rect = address_argument(a[1], 16);
    if (!is_window(window) || !rect) {
        push_number(0);
        return;
    }
    Rect r = client_rect(window);
    // Stored as four 32-bit words: left, top, right and bottom, with bottom one more than the
    // client rectangle's. For example, a client bottom of 99 is stored as 100.
    int32_t words[4] = {r.left, r.top, r.right, r.bottom + 1};
    std::memcpy(rect, words, sizeof words);
    push_number(1);
}

void bi_ptinrect(Node*) {
    ArgCells a(2);
    const uint8_t* rect = address_argument(a[0], 16);
    const uint8_t* point = address_argument(a[1], 8);
    if (!rect || !point) {
        push_number(0);
        return;
    }
    int32_t x = word_at(point, 0), y = word_at(point, 1);
    // Left and top edges count as inside; right and bottom do not. With rect {0,0,10,10}, point
    // (9,9) gives 1 and point (10,5) gives 0.
    bool inside = x >= word_at(rect, 0) && x < word_at(rect, 2) && y >= word_at(rect, 1) && y < word_at(rect, 3);
    push_number(inside ? 1 : 0);
}

void bi_rgb(Node*) {
    ArgCells a(3);
    // Each part keeps only its low byte, so 300 becomes 44. Red is the lowest byte: RGB(255,128,0)
    // gives 0x0080FF, which is 33023.
    uint32_t r = arg_handle(a[0]) & 0xFF, g = arg_handle(a[1]) & 0xFF, b = arg_handle(a[2]) & 0xFF;
    push_number(r | (g << 8) | (b << 16));
}

void bi_enumwindows(Node*) {
    // The count of top-level windows is returned even when no list was given.
    Var* list = fresh_list(*pop_cell());
    std::vector<Handle> windows = top_level_windows();
    if (list)
        for (Handle h : windows) list_append_value(list, nullptr, h, 0, nullptr);
    push_number(static_cast<double>(windows.size()));
}

void bi_applications(Node*) {
    Var* list = fresh_list(*pop_cell());
    int count = 0;
    // The whole chain of loaded programs is counted with or without a list. Each list entry is a
    // program's arena address.
    for (App* app = vm.apps; app; app = app->next, ++count)
        if (list) list_append_value(list, nullptr, arena::address_of(app), 0, nullptr);
    push_number(count);
}

void bi_forms(Node*) {
    ArgCells a(2);
    Var* list = fresh_list(a[0]);
    double number = cell_number(&a[1]);
    // A zero argument means the calling program. Any other number is read as a program's arena
    // address, and one that app_is_loaded rejects yields no windows and a count of 0.
    App* app = number == 0 ? vm.app : static_cast<App*>(arena::pointer_from(number));
    std::vector<Handle> windows = app_is_loaded(app) ? program_windows(app) : std::vector<Handle>{};
    if (list)
        for (Handle h : windows) list_append_value(list, nullptr, h, 0, nullptr);
    push_number(static_cast<double>(windows.size()));
}

// One memory block per family: the logical font (92 bytes: height, width,
// escapement, orientation, weight, italic, underline, strike-out, charset,
// precisions, quality, pitch, then the face name as 32 wide characters),
// the leading 60 bytes of the text metrics and the font type (4).
void bi_enumfontfamilies(Node*) {
    ArgCells a(3);
    Var* list = fresh_list(a[0]);
    std::string wanted;
    if (const uint8_t* family = address_argument(a[2], 1)) {
        const auto* wide = reinterpret_cast<const char16_t*>(family);
        long size = arena::block_size(family);
        std::u16string name;
        // The face name is read two bytes at a time. It stops at the block's end, at the first
        // zero character or at 32 characters, whichever comes first.
        for (long i = 0; i + 1 < size && wide[i / 2] && i / 2 < 32; i += 2) name += wide[i / 2];
        wanted = wide_to_utf8(name);
    }
    int count = 0;
    for (const std::string& family : font_families()) {
        // With no family argument the wanted name is empty and every family matches. Otherwise the
        // names are compared ignoring ASCII case.
        if (!wanted.empty() && lower_ascii(family) != lower_ascii(wanted)) continue;
        ++count;
        if (!list) continue;
        // The 156-byte block takes the logical font's height at 0, its weight at 16 and the face
        // from byte 28 (at most 31 characters). The text-metrics height goes at 92 and the font
        // type at 152.
        constexpr size_t kSize = 92 + 60 + 4;
        auto* block = static_cast<uint8_t*>(arena::alloc(nullptr, kSize));
        // When allocation fails the loop stops, and the returned count already includes this
        // family.
        if (!block) break;
        int32_t height = -12, weight = 400;
        std::memcpy(block, &height, 4);
        std::memcpy(block + 16, &weight, 4);
        std::u16string face = utf8_to_wide(family).substr(0, 31);
        std::memcpy(block + 28, face.data(), face.size() * 2);
        int32_t metrics_height = 12;
        std::memcpy(block + 92, &metrics_height, 4);
        int32_t type = 4;   // a scalable font
        std::memcpy(block + 152, &type, 4);
        list_append_value(list, block, 0, 0, nullptr);
        arena::free(block);
    }
    push_number(count);
}

// waitcursor and __controltoclipboard only discard their one argument.
void bi_waitcursor(Node*) { pop_cell(); }

// Any nonzero number turns the switch on. Zero turns it off, and open_status_window then does
// nothing.
void bi_showstatuswindow(Node*) { g_status_window_switch = cell_number(pop_cell()) != 0; }

void bi_controltoclipboard(Node*) { pop_cell(); }

}  // namespace zal
