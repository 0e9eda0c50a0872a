// Argument helpers of the window built-ins.
#pragma once
#include <string>
#include "platform/numtext.h"
#include "platform/text.h"
#include "vm/operators.h"

namespace zal {

// Text arguments arrive as wide or narrow cells. Each helper converts only when the cell holds the
// other width, so a built-in can take either kind.
inline std::u16string arg_wide(const Cell& c) {
    return cell_is_wide(c) ? cell_wide_text(c) : narrow_to_wide(cell_narrow_text(c));
}
inline std::string arg_narrow(const Cell& c) {
    return cell_is_wide(c) ? wide_to_narrow(cell_wide_text(c)) : cell_narrow_text(c);
}
inline uint32_t arg_handle(const Cell& c) { return to_uint32(cell_number(&c)); }
inline int arg_int(const Cell& c) { return to_int32(cell_number(&c)); }

}  // namespace zal
