// Reading source files named the ZAL way ('\' separators, any case).
#pragma once
#include <string>

namespace zal {

// True when the ZAL path names an existing file (not a folder).
bool source_file_exists(const std::string& zal_path);
bool read_source_file(const std::string& zal_path, std::string& out);

// "C:\a\b.zal" -> "C:\a\" (up to and including the last separator).
std::string folder_part(const std::string& path);
// "C:\a\b.zal" -> "b.zal".
std::string name_part(const std::string& path);

}  // namespace zal
