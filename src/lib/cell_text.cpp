/*
 * CellText keeps a view of a cell's text in its own width and converts to the other width only on
 * request. Each converted copy is cached in an owned string, so the views it hands out stay valid
 * while the object lives. A number is turned into its text form when the object is built.
 */
#include "lib/cell_text.h"

#include <cstring>

#include "platform/numtext.h"
#include "platform/text.h"
#include "vm/operators.h"

namespace zal {

CellText::CellText(const Cell& c) {
    if (!c.data) {
        // The view points into narrow_store_, which is why copying is deleted: a copy's view would
        // point at the original's storage.
        narrow_store_ = number_to_text(c.number);
        narrow_view_ = narrow_store_;
        have_narrow_ = true;
    } else if (c.flags & CF_WIDE) {
        wide_ = true;
        wide_view_ = static_cast<const char16_t*>(c.data);
        have_wide_ = true;
    } else {
        narrow_view_ = static_cast<const char*>(c.data);
        have_narrow_ = true;
    }
}

std::string_view CellText::narrow() {
    if (!have_narrow_) {
        // The conversion is done once; later calls return the cached view.
        narrow_store_ = wide_to_narrow(wide_view_);
        narrow_view_ = narrow_store_;
        have_narrow_ = true;
    }
    return narrow_view_;
}

std::u16string_view CellText::units() {
    if (!have_wide_) {
        wide_store_ = narrow_to_wide(narrow_view_);
        wide_view_ = wide_store_;
        have_wide_ = true;
    }
    return wide_view_;
}

// Text goes through the value rules first, and only the resulting number is truncated to 32 bits.
int32_t cell_int(const Cell& c) { return to_int32(cell_value_number(c, nullptr)); }

Cell* push_text_result(std::string_view text) { return push_new_text(text); }
Cell* push_wide_result(std::u16string_view text) { return push_new_wide(text); }

}  // namespace zal
