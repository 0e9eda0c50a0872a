/*
 * Builds a compiler-style error line. write_error_line converts that line from the code page to
 * UTF-8, adds a newline and writes it to stderr. It flushes at once so the report is not held in a
 * buffer.
 */
#include "platform/error_line.h"

#include <cstdio>

#include "platform/paths.h"
#include "platform/text.h"

namespace zal {

std::string error_line(std::string_view file, long line, long column, std::string_view kind,
                       std::string_view message) {
    std::string out = file.empty() ? std::string("<text>") : map_separators(file);
    if (line > 0) {
        out += ':' + std::to_string(line);
        // A known line with no column reports column 1, and a line of 0 or less drops both
        // numbers. For example, (f.zal, 3, 0, error, "bad\n") gives "f.zal:3:1: error: bad".
        out += ':' + std::to_string(column > 0 ? column : 1);
    }
    out += ": ";
    out += kind;
    out += ": ";
    // Only the message part is scanned. Trailing breaks are removed first, so they never turn into
    // trailing blanks.
    size_t start = out.size();
    out += message;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    for (size_t i = start; i < out.size(); ++i)
        if (out[i] == '\n' || out[i] == '\r') out[i] = ' ';
    return out;
}

void write_error_line(std::string_view file, long line, long column, std::string_view kind,
                      std::string_view message) {
    // The runtime's texts are in the code page; terminals and editors read UTF-8.
    std::string text = narrow_to_utf8(error_line(file, line, column, kind, message));
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

}  // namespace zal
