/*
 * Reads a type-library file and appends name/value pairs to out: the library name with its GUID
 * text, each enumeration member with its decimal value, and "IID_" plus each interface or dispatch
 * interface name with its GUID text. It returns false, leaving out untouched, when the file cannot
 * be opened or parsed.
 */
#include "com/typelib_import.h"

#include <fstream>
#include <iterator>

#include "com/com_guid.h"
#include "com/typelib_reader.h"
#include "platform/text.h"

namespace zal::com {

bool type_library_defines(const std::string& path, std::vector<std::pair<std::string, std::string>>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LibraryTable lib;
    std::string why;
    if (!read_type_library(bytes, lib, why)) return false;
    out.emplace_back(wide_to_narrow(lib.name), guid_text(lib.guid));
    for (const TypeTable& t : lib.types) {
        if (t.kind == TKIND_ENUM)
            for (const VarTable& v : t.vars) out.emplace_back(wide_to_narrow(v.name), std::to_string(v.value));
        if (t.kind == TKIND_INTERFACE || t.kind == TKIND_DISPATCH)
            out.emplace_back("IID_" + wide_to_narrow(t.name), guid_text(t.guid));
    }
    return true;
}

}  // namespace zal::com
