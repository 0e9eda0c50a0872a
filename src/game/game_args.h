// How the game built-ins read their arguments.
#pragma once
#include <string>

#include "core/builtin_args.h"
#include "game/surface.h"
#include "platform/numtext.h"
#include "platform/text.h"
#include "vm/operators.h"

namespace zal::game {

// Numbers go through the machine's own integer conversions, so each built-in reads its arguments
// the same way.
inline int arg_int(const Cell& c) { return to_int32(cell_number(&c)); }
inline uint32_t arg_u32(const Cell& c) { return to_uint32(cell_number(&c)); }
// Only the low 16 bits are kept: 0x12345 gives the RGB565 colour 0x2345.
inline uint16_t arg_colour(const Cell& c) { return static_cast<uint16_t>(to_uint32(cell_number(&c)) & 0xFFFF); }
inline std::string arg_text(const Cell& c) {
    // Wide text is turned into narrow text, and narrow text comes back as it is.
    return cell_is_wide(c) ? wide_to_narrow(cell_wide_text(c)) : cell_narrow_text(c);
}
// 8-bit texts are taken as wide text.
inline std::u16string arg_wide_text(const Cell& c) {
    return cell_is_wide(c) ? cell_wide_text(c) : narrow_to_wide(cell_narrow_text(c));
}
// Reads the argument as a surface handle and looks it up.
inline Surface* arg_surface(const Cell& c) { return surface_from_handle(arg_u32(c)); }

}  // namespace zal::game
