/*
 * Decides whether a list element matches a search, and finds the first match inside a window of
 * positions. An element's text goes through text_matches, which can pick one separator column,
 * upper-case, trim and then compare: that text is the element's own text, its number written as
 * text, or a structure field. Numeric searches compare plain numbers and numeric structure fields
 * directly. Fields holding the address of a block the element owns are searched as text.
 */
#include "core/list_search.h"

#include <cstring>
#include <vector>

#include "core/owned_blocks.h"
#include "core/typed_slot.h"
#include "core/var_names.h"
#include "platform/arena.h"
#include "platform/numtext.h"
#include "platform/text.h"

namespace zal {

namespace {

// The text is taken by value because it is cut down in place. With separator "," and column 1,
// "a,b,c" becomes "b"; a column past the last piece keeps the whole text.
bool text_matches(std::string t, const ListSearch& s) {
    if (!s.separator.empty()) {
        std::vector<std::string> pieces;
        size_t from = 0;
        for (;;) {
            size_t at = t.find(s.separator, from);
            pieces.push_back(t.substr(from, at == std::string::npos ? std::string::npos : at - from));
            if (at == std::string::npos) break;
            from = at + s.separator.size();
        }
        if (s.column >= 0 && static_cast<size_t>(s.column) < pieces.size()) t = pieces[s.column];
    }
    if (s.flags & SF_UPPER) t = upper_ascii(t);
    if (s.flags & SF_TRIM) {
        size_t a = t.find_first_not_of(' ');
        size_t b = t.find_last_not_of(' ');
        t = a == std::string::npos ? "" : t.substr(a, b - a + 1);
    } else if (s.flags & (SF_LTRIM | SF_LTRIM2)) {
        size_t a = t.find_first_not_of(' ');
        t = a == std::string::npos ? "" : t.substr(a);
    }
    // Only one comparison applies, in this order: contains, prefix, suffix, then exact equality.
    if (s.flags & SF_CONTAINS) return t.find(s.text) != std::string::npos;
    if (s.flags & SF_PREFIX) return t.compare(0, s.text.size(), s.text) == 0;
    if (s.flags & SF_SUFFIX)
        return t.size() >= s.text.size() && t.compare(t.size() - s.text.size(), s.text.size(), s.text) == 0;
    return t == s.text;
}

// A text block stored through a -3 slot may be wide text.
bool looks_wide(const void* block) {
    long size = arena::block_size(block);
    auto* b = static_cast<const char*>(block);
    // A UTF-16 text of ASCII letters starts with a letter byte followed by a zero byte, so "A"
    // comes out as 'A',0. The test also needs an even size of at least 4 bytes.
    return size >= 4 && size % 2 == 0 && b[0] != 0 && b[1] == 0;
}

std::string element_text(const void* data, bool wide) {
    if (!data) return "";
    if (wide) return wide_to_narrow(static_cast<const char16_t*>(data));
    return static_cast<const char*>(data);
}

bool structure_field_matches(const ListElement* e, const ListSearch& s) {
    const FieldDesc* d = element_extra(e).fields;
    // Walks to the descriptor numbered s.field; a negative field, too few descriptors or a missing
    // buffer gives no match.
    for (long i = 0; d && i < s.field; ++i) d = d->next;
    if (s.field < 0 || !d || !e->data) return false;
    const char* slot = static_cast<const char*>(e->data) + d->offset;
    double n = s.numeric ? s.number : 0;
    switch (d->type) {
        case ET_U8: return static_cast<uint8_t>(*slot) == static_cast<uint8_t>(to_uint32(n));
        case ET_I16: { int16_t x; std::memcpy(&x, slot, 2); return x == to_int32(n); }
        case ET_PTR:
        case ET_I32:
        case ET_U32: {
            uint32_t x;
            std::memcpy(&x, slot, 4);
            // A nonzero 32-bit slot whose address is a block the element owns is compared as text.
            // Otherwise the comparison falls through to a number compare, unsigned for ET_U32 and
            // signed for the others.
            if (OwnedBlock* ob = owned_find(element_extra(e).owned, read_slot_address(slot, d->type)); ob && x)
                return text_matches(element_text(ob->block, d->type == ET_PTR && looks_wide(ob->block)), s);
            if (d->type == ET_U32) return x == to_uint32(n);
            return static_cast<int32_t>(x) == to_int32(n);
        }
        case ET_F64: { double x; std::memcpy(&x, slot, 8); return x == n; }
        case ET_I64: { int64_t x; std::memcpy(&x, slot, 8); return x == to_int64(n); }
        default:
            // A positive type is a fixed-size text field of that many bytes; strnlen keeps the
            // read inside it when there is no terminator.
            if (d->type > 0) return text_matches(std::string(slot, strnlen(slot, d->type)), s);
            return false;
    }
}

}  // namespace

bool element_matches(const ListElement* e, const ListSearch& s) {
    // Without data the element is a plain number; a text search compares the number's written
    // form.
    if (!e->data) {
        if (s.numeric) return e->number == s.number;
        return text_matches(number_to_text(e->number), s);
    }
    // Only a single structure, one without an element count, is searched by field. Structure
    // arrays fall through to the text compare.
    if ((e->flags & VF_STRUCTURE) && !element_extra(e).elem_count) return structure_field_matches(e, s);
    return text_matches(element_text(e->data, e->flags & VF_WIDE), s);
}

long list_find(const Var* list, long start, long end, const ListSearch& s, ListElement** found) {
    long pos = 0;
    for (ListElement* e = list_head(list); e; e = e->next, ++pos) {
        // A negative start or end leaves that side of the window open.
        if (start >= 0 && pos < start) continue;
        if (end >= 0 && pos > end) break;
        if (element_matches(e, s)) {
            if (found) *found = e;
            return pos;
        }
    }
    return -1;
}

}  // namespace zal
