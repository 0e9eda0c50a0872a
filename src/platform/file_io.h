// Whole-file reading and atomic writing. Paths are operating-system paths;
// names from ZAL code go through resolve_path first.
#pragma once
#include <string>
#include <string_view>

#include <sys/types.h>

namespace zal {

bool read_whole_file(const std::string& path, std::string& contents);

// Offset of the first occurrence of needle in the file, -1 when there is
// none or the file cannot be read. Reads in chunks: nothing is kept whole.
long long find_in_file(const std::string& path, std::string_view needle);

// Writes a temporary file beside the target and renames it over the target,
// so readers see the old or the new contents, never a mix. The new file
// gets `mode` (less the umask).
// Creates or truncates the file and writes the bytes, as a C library
// stream opened with "wb" would.
bool write_whole_file(const std::string& path, std::string_view contents);

// Creates a new file that did not exist (O_EXCL) and writes the bytes;
// false when the name is taken or the write fails.
bool write_new_file(const std::string& path, std::string_view contents);

bool write_file_atomic(const std::string& path, std::string_view contents, mode_t mode = 0666);

}  // namespace zal
