// What importing a type library defines: the library's name as its
// identifier in braces, each enumeration member as its value, and
// IID_<interface> as each interface's identifier in braces.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace zal::com {

// False when the file (a device path) cannot be read as a type library.
bool type_library_defines(const std::string& path, std::vector<std::pair<std::string, std::string>>& out);

}  // namespace zal::com
