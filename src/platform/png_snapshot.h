// Screen snapshots as PNG files (8-bit RGB, expanded from RGB565).
#pragma once
#include <string>
#include "platform/screen.h"

namespace zal {

// Writes the screen to a PNG file at a Linux path; false on any failure.
bool write_screen_png(const Screen& screen, const std::string& path);

}  // namespace zal
