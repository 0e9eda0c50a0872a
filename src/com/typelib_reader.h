// Type-library files of the standard binary format ("MSFT" header, segment
// directory, type-info records, name, string, GUID and type-description
// tables), read into a LibraryTable. Every offset and count is checked
// against the file: a damaged file is refused with a reason, never read
// out of bounds.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "com/type_tables.h"

namespace zal::com {

bool read_type_library(const std::vector<uint8_t>& file, LibraryTable& out, std::string& why);
// Reads the file at the (device) path; TYPE_E_CANTLOADLIBRARY when it
// cannot be read or is damaged.
HRESULT load_type_library(const std::string& path, ITypeLib** out);

}  // namespace zal::com
