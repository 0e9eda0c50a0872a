// Standard-error lines in the form compilers use, so that editors and
// build tools find the place of an error:
//   FILE:LINE:COLUMN: error: MESSAGE     (or warning:)
//   FILE: error: MESSAGE                 when no line is known
// FILE is the path as the user gave it, with '\' written as '/'; code
// that came from no file shows "<text>". Line breaks inside the message
// become blanks, so each report stays one line.
#pragma once
#include <string>
#include <string_view>

namespace zal {

std::string error_line(std::string_view file, long line, long column, std::string_view kind,
                       std::string_view message);
// Writes error_line(...) in UTF-8 and a line end to standard error.
void write_error_line(std::string_view file, long line, long column, std::string_view kind,
                      std::string_view message);

}  // namespace zal
