// File names as ZAL code writes them: '\' separators and case ignored, as
// on the handheld's file system.
#pragma once
#include <string>
#include <string_view>

#include "platform/file_io.h"  // whole-file helpers, used with resolved names

namespace zal {

// '\' becomes '/'.
std::string map_separators(std::string_view name);
// The folder that stands for the top of the handheld's file system:
// ZAL_DEVICE when set, else the root folder; it ends in '/'.
std::string device_folder();
// The name with '\' mapped to '/'; a name that starts with '\' is a
// handheld path from the top of its file system ("\My Documents\a.txt",
// "\Storage Card\x.bin") and is placed in the device folder.
std::string device_path(std::string_view name);
// The existing file or folder the name means: the device path when it
// exists as written, else the name matched component by component ignoring
// case (ASCII and Latin-1 letters); when nothing matches, the device path.
// Names are UTF-8.
std::string resolve_path(std::string_view name);
bool path_exists(std::string_view name);
bool is_directory(std::string_view name);

// The running executable's full path; empty when it cannot be read.
std::string executable_path();
// The executable's folder with a trailing '/'; ZAL_ROOT overrides it.
std::string root_folder();

}  // namespace zal
