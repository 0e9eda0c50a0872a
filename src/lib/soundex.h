// The sound code of a word: its first letter and L - 1 digits.
#pragma once
#include <string>
#include <string_view>

namespace zal {

// L is 4 with census coding, else length limited to 4 .. 10 (0 gives 4).
// An empty word (after dropping everything but letters) gives "".
std::string soundex_code(std::string_view word, long length, bool census);

}  // namespace zal
