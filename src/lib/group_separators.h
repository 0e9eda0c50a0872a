// The text form with group separators that fstr gives: a ',' between each
// group of three digits left of the '.' (both fixed, whatever the locale).
#pragma once
#include <string>
#include <string_view>

namespace zal {

std::string with_group_separators(std::string_view text);

}  // namespace zal
