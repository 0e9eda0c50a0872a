// The debug log (debuglog.txt in the root folder unless #DEBUGFILE names
// another): program starts and ends and whatever programs write to it.
// Its switch and file name are process-wide.
#pragma once
#include <string>
#include <string_view>

namespace zal {

// Remembers the file (the default one when file is null/empty or cannot be
// opened), truncates it, switches the log on and writes the header lines.
void debug_log_start(const char* file);
// Appends "date time : text" while the log is on, starting it first when no
// file is remembered or the file no longer exists.
void debug_log_write(std::string_view text);
bool debug_log_enabled();
void set_debug_log_enabled(bool on);
const std::string& debug_log_file();

// "M/D/YYYY hh:mm:ss AM": the date and time part of a debug-log line.
std::string debug_log_timestamp();

}  // namespace zal
