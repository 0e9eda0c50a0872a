/*
 * Builds a list variable one element at a time and reads elements back as text. A build runs
 * build_start, then any number of appends, then build_finish, which makes the head current. Each
 * text append copies into a block from the list's own heap and hands that block to the element,
 * which owns it; number elements carry no block. The readers turn numbers into their text form and
 * never read past an element's block.
 */
#include "lib/list_build.h"

#include <cstring>

#include "core/builtin_args.h"
#include "core/list_ops.h"
#include "core/var_names.h"
#include "platform/arena.h"
#include "platform/numtext.h"
#include "platform/text.h"

namespace zal {

void build_start(Var* list) { list_reset(list); }

// Links a new element at the tail; the cursor stays on the first element
// so that every append finds the tail through the known chain ends.
static ListElement* append_element(Var* list) {
    // Null when no element could be made. Passing no successor links the element at the tail.
    ListElement* e = list_new_element(list);
    if (!e) return nullptr;
    list_link_before(list, nullptr, e);
    if (!list->current) list->current = e;
    return e;
}

static ListElement* adopt(Var* list, void* block, uint32_t flags) {
    // Either failure, no block or no element, ends here, and a block that got no element is
    // released.
    ListElement* e = block ? append_element(list) : nullptr;
    if (!e) {
        arena::free(block);
        return nullptr;
    }
    e->data = block;
    // VF_OWNS_DATA hands the block to the element; flags adds VF_WIDE for 16-bit text.
    e->flags = VF_OWNS_DATA | flags;
    element_mark_changed(e);
    return e;
}

ListElement* build_append_text(Var* list, std::string_view text) {
    // One unit more than the text is reserved; readers stop at the first zero or at the block's
    // end.
    auto* block = static_cast<char*>(arena::alloc(heap_for_var(list), text.size() + 1));
    if (block) std::memcpy(block, text.data(), text.size());
    return adopt(list, block, 0);
}

ListElement* build_append_wide(Var* list, std::u16string_view text) {
    auto* block = static_cast<char16_t*>(arena::alloc(heap_for_var(list), (text.size() + 1) * sizeof(char16_t)));
    if (block) std::memcpy(block, text.data(), text.size() * sizeof(char16_t));
    return adopt(list, block, VF_WIDE);
}

ListElement* build_append_number(Var* list, double number) {
    ListElement* e = append_element(list);
    if (!e) return nullptr;
    // With no data block, readers take this element as a number.
    e->number = number;
    element_mark_changed(e);
    return e;
}

void build_finish(Var* list) { list_make_current(list, list_head(list)); }

Var* cell_list(const Cell& c) {
    Var* v = arg_target(c);
    if (!v || !(v->flags & VF_LIST)) return nullptr;
    list_refresh(v);
    return v;
}

bool element_is_wide(const ListElement* e) { return e->data && (e->flags & VF_WIDE); }

// Characters of the element's buffer up to its terminator, never past the
// end of the block.
template <typename Ch>
static std::basic_string_view<Ch> bounded(const ListElement* e) {
    const Ch* text = static_cast<const Ch*>(e->data);
    long bytes = arena::block_size(e->data);
    // A negative block size falls back to the terminator alone. For example, a 10-byte block read
    // as char16_t allows at most 5 units.
    size_t limit = bytes >= 0 ? static_cast<size_t>(bytes) / sizeof(Ch) : std::char_traits<Ch>::length(text);
    size_t n = 0;
    while (n < limit && text[n]) ++n;
    return {text, n};
}

std::string element_narrow_text(const ListElement* e) {
    // Null data marks a number element.
    if (!e->data) return number_to_text(e->number);
    if (e->flags & VF_WIDE) return wide_to_narrow(bounded<char16_t>(e));
    return std::string(bounded<char>(e));
}

std::u16string element_wide_text(const ListElement* e) {
    if (e->data && (e->flags & VF_WIDE)) return std::u16string(bounded<char16_t>(e));
    // Numbers and 8-bit texts go through the narrow form and are then widened.
    return narrow_to_wide(element_narrow_text(e));
}

}  // namespace zal
