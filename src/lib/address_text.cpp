/*
 * Turns the address argument of the text built-ins into a bounded byte view and decides whether
 * the text there is wide. address_text picks the pointer: a non-zero number goes through the
 * arena, else the cell's text data, else its slot. For a text value it also records the known
 * width, and readable_bytes caps how far the pointer may be read. is_wide trusts a known width and
 * otherwise guesses with detect_wide. read_wide and read_narrow then copy up to the terminator or
 * the limit.
 */
#include "lib/address_text.h"

#include <cstring>

#include "core/scope.h"
#include "platform/arena.h"
#include "platform/text.h"

namespace zal {

namespace {

// How many bytes may be read from p: the rest of the live block p starts,
// else the rest of the arena region; 0 outside the arena.
size_t readable_bytes(const void* p) {
    // Anything outside the arena gives a limit of 0, which address_text turns into bytes == null.
    if (!p || !arena::contains(p)) return 0;
    long size = arena::block_size(p);
    // A negative size means p does not start a live block, so the limit runs to the end of the
    // whole arena region instead.
    if (size >= 0) return static_cast<size_t>(size);
    auto start = static_cast<const unsigned char*>(arena::region_start());
    return arena::region_bytes() - static_cast<size_t>(static_cast<const unsigned char*>(p) - start);
}

char16_t unit_at(const unsigned char* bytes, size_t i) {
    // Units are little-endian: bytes 0x41, 0x00 give unit 0x0041.
    return static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
}

size_t wide_units(const unsigned char* bytes, size_t limit) {
    size_t n = 0;
    while (2 * n + 1 < limit && unit_at(bytes, n) != 0) ++n;
    return n;
}

size_t narrow_bytes(const unsigned char* bytes, size_t limit) {
    size_t n = 0;
    while (n < limit && bytes[n] != 0) ++n;
    return n;
}

}  // namespace

AddressText address_text(const Cell& c) {
    AddressText t;
    const void* p = nullptr;
    if (c.number != 0) {
        p = arena::pointer_from(c.number);
    } else if (c.data) {
        p = c.data;
        // A memory block's width is not taken from the cell flag, so neither known flag is set and
        // is_wide falls back to guessing.
        bool block = c.var && (resolve_alias(c.var)->flags & VF_MEMORY_BLOCK);
        t.known_wide = !block && (c.flags & CF_WIDE);
        t.known_narrow = !block && !(c.flags & CF_WIDE);
    } else {
        p = c.slot;
    }
    t.limit = readable_bytes(p);
    if (t.limit > 0) t.bytes = static_cast<const unsigned char*>(p);
    return t;
}

bool detect_wide(const unsigned char* bytes, size_t limit) {
    size_t w = wide_units(bytes, limit);
    // A W of 0 counts as wide, so a buffer with fewer than two readable bytes, or one starting
    // with two zero bytes, is judged wide.
    if (w == 0) return true;
    size_t b = narrow_bytes(bytes, limit);
    for (size_t i = 0; i < w && i < b; ++i) {
        char16_t u = unit_at(bytes, i);
        if (static_cast<unsigned char>(u & 0xFF) != unicode_to_cp1252(u)) return false;
    }
    return true;
}

bool is_wide(const AddressText& t) {
    if (t.known_wide) return true;
    // No readable bytes reads as narrow, and read_narrow then gives the empty text.
    if (t.known_narrow || !t.bytes) return false;
    return detect_wide(t.bytes, t.limit);
}

std::u16string read_wide(const AddressText& t) {
    if (!t.bytes) return {};
    size_t n = wide_units(t.bytes, t.limit);
    std::u16string out(n, u'\0');
    for (size_t i = 0; i < n; ++i) out[i] = unit_at(t.bytes, i);
    return out;
}

std::string read_narrow(const AddressText& t) {
    if (!t.bytes) return {};
    return std::string(reinterpret_cast<const char*>(t.bytes), narrow_bytes(t.bytes, t.limit));
}

}  // namespace zal
