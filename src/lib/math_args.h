// How the numeric built-ins read their arguments and give their results.
#pragma once
#include <cstdint>

#include "core/builtin_args.h"
#include "platform/numtext.h"
#include "vm/machine.h"
#include "vm/param_stack.h"

namespace zal {

// A cell's number; text is converted by the value rules.
inline double arg_number(const Cell& c) { return cell_number(&c); }
// The integer views of an argument.
inline int32_t arg_signed(const Cell& c) { return to_int32(arg_number(c)); }
inline uint32_t arg_word(const Cell& c) { return to_uint32(arg_number(c)); }

inline void push_unsigned(uint32_t v) { push_number(static_cast<double>(v)); }
inline void push_signed(uint32_t bits) { push_number(static_cast<double>(static_cast<int32_t>(bits))); }

}  // namespace zal
