// The wide-text rule for a zero-terminated buffer of unknown width, read
// no further than limit bytes: with W its length read as UTF-16 units and
// B its length read as bytes, it is wide when W is 0 or when, for every
// index below both, the low byte of unit i equals unit i converted to the
// code page.
#pragma once
#include <cstddef>

namespace zal {

bool buffer_looks_wide(const unsigned char* bytes, size_t limit);

}  // namespace zal
