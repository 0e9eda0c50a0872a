/*
 * Bridges addresses in a program's memory to the runtime's std::u16string text messages. Every
 * access is bounded by arena::block_containing: room_at gives the bytes left in the live block,
 * and read_text stops at a zero or at the block's end. Buffers are measured again after the
 * procedure returns, and only then written. Messages without text go straight to send_message or
 * post_message, and posting refuses messages that carry text.
 */
#include "platform/window_program_messages.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/arena.h"

namespace zal::ws {

namespace {

// The edit, list box and combo box messages that carry text.
constexpr uint32_t EM_REPLACESEL = 0xC2, EM_GETLINE = 0xC4, LB_ADDSTRING = 0x180, LB_INSERTSTRING = 0x181,
                   LB_GETTEXT = 0x189, CB_ADDSTRING = 0x143, CB_INSERTSTRING = 0x14A, CB_GETLBTEXT = 0x148;
constexpr intptr_t LB_ERR = -1;

// List box messages span 0x180 to 0x1AF and combo box messages 0x140 to 0x16F; both report failure
// as LB_ERR.
bool is_list_message(uint32_t m) { return (m >= 0x180 && m <= 0x1AF) || (m >= 0x140 && m <= 0x16F); }

// The bytes from p to the end of the live block that holds it (0 when p
// lies in none).
size_t room_at(intptr_t address) {
    void* start = nullptr;
    size_t size = 0;
    auto* p = reinterpret_cast<const void*>(address);
    if (!address || !arena::block_containing(p, &start, &size)) return 0;
    // Example: a 64-byte block starting at 1000, with p at 1040, leaves 24 bytes.
    return size - static_cast<size_t>(static_cast<const char*>(p) - static_cast<const char*>(start));
}

// Zero-terminated UTF-16 text at the address, within its block.
bool read_text(intptr_t address, std::u16string& out) {
    // A trailing odd byte is dropped: 5 bytes of room give 2 units.
    size_t units = room_at(address) / sizeof(char16_t);
    if (units == 0) return false;
    out.clear();
    const auto* bytes = reinterpret_cast<const unsigned char*>(address);
    for (size_t i = 0; i < units; ++i) {
        char16_t unit;
        // memcpy is used because the program's address need not be aligned for char16_t.
        std::memcpy(&unit, bytes + i * sizeof unit, sizeof unit);
        if (unit == 0) return true;
        out.push_back(unit);
    }
    return true;   // unterminated: the block's end ends the text
}

void write_units(intptr_t address, std::u16string_view text, bool zero) {
    auto* bytes = reinterpret_cast<unsigned char*>(address);
    std::memcpy(bytes, text.data(), text.size() * sizeof(char16_t));
    // Callers make sure the zero fits: WM_GETTEXT writes at most units minus 1 characters, and
    // LB_GETTEXT checks for size plus 1.
    if (zero) std::memset(bytes + text.size() * sizeof(char16_t), 0, sizeof(char16_t));
}

intptr_t failure(uint32_t message) { return is_list_message(message) ? LB_ERR : 0; }

}  // namespace

bool message_carries_text(uint32_t m) {
    switch (m) {
        case WM_SETTEXT: case WM_GETTEXT: case EM_REPLACESEL: case EM_GETLINE: case LB_ADDSTRING:
        case LB_INSERTSTRING: case LB_GETTEXT: case CB_ADDSTRING: case CB_INSERTSTRING: case CB_GETLBTEXT:
            return true;
        default: return false;
    }
}

intptr_t send_program_message(Handle window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    if (!message_carries_text(message)) return send_message(window, message, wparam, lparam);
    if (!is_window(window)) return failure(message);
    std::u16string text;
    switch (message) {
        case WM_SETTEXT:
        case EM_REPLACESEL:
        case LB_ADDSTRING:
        case LB_INSERTSTRING:
        case CB_ADDSTRING:
        case CB_INSERTSTRING:
            // No text at all is the empty text, as the runtime's own callers pass it.
            if (lparam && !read_text(lparam, text)) return failure(message);
            return send_message(window, message, wparam, reinterpret_cast<intptr_t>(&text));
        // The buffer is measured after the call: a procedure it reaches may
        // have freed it meanwhile.
        case WM_GETTEXT: {
            if (room_at(lparam) == 0) return 0;
            send_message(window, message, wparam, reinterpret_cast<intptr_t>(&text));
            // Example: with wparam 10, 12 units of room and 20 units of text, it writes 9 units
            // plus the zero and returns 9.
            size_t units = std::min<size_t>(wparam, room_at(lparam) / sizeof(char16_t));
            if (units == 0) return 0;
            size_t n = std::min(text.size(), units - 1);
            write_units(lparam, std::u16string_view(text).substr(0, n), true);
            return static_cast<intptr_t>(n);
        }
        case EM_GETLINE: {
            if (room_at(lparam) == 0) return 0;
            send_message(window, message, wparam, reinterpret_cast<intptr_t>(&text));
            size_t room = room_at(lparam) / sizeof(char16_t);
            if (room == 0) return 0;
            uint16_t asked;
            // The buffer's first unit holds the count asked for; the copied text then overwrites
            // it.
            std::memcpy(&asked, reinterpret_cast<const void*>(lparam), sizeof asked);
            size_t units = std::min<size_t>(asked, room);
            size_t n = std::min(text.size(), units);
            write_units(lparam, std::u16string_view(text).substr(0, n), false);
            return static_cast<intptr_t>(n);
        }
        default: {   // LB_GETTEXT, CB_GETLBTEXT
            if (room_at(lparam) == 0) return LB_ERR;
            intptr_t result = send_message(window, message, wparam, reinterpret_cast<intptr_t>(&text));
            // A negative result from the procedure is passed back with nothing written.
            if (result < 0) return result;
            // An item that, with its zero, exceeds the block is refused whole rather than cut
            // short.
            if (text.size() + 1 > room_at(lparam) / sizeof(char16_t)) return LB_ERR;
            write_units(lparam, text, true);
            return static_cast<intptr_t>(text.size());
        }
    }
}

bool post_program_message(Handle window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    if (message_carries_text(message)) return false;
    return post_message(window, message, wparam, lparam);
}

}  // namespace zal::ws
