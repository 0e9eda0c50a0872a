// Writing a carrier executable: a copy of the running runtime, the carrier
// marker, then a compiled program exactly as stored in a compiled file.
#pragma once
#include <string>
#include <string_view>

namespace zal {

// The runtime part of an executable image: the bytes before the first
// carrier marker (all of them when it carries no program).
std::string_view runtime_part(std::string_view executable_image);

// Writes the carrier (ZAL path) atomically, executable by its owner.
// False when the runtime cannot be read or the file cannot be written.
bool write_carrier_executable(const std::string& path, std::string_view stored_program);

}  // namespace zal
