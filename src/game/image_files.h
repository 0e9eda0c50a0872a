// Surfaces to and from image files.
#pragma once
#include <string>

#include "game/surface.h"

namespace zal::game {

// A file name as programs give it: one that does not begin with '\' or '/'
// is taken relative to the root folder.
std::string image_path(const std::string& name);
// The decoded image (BMP, PNG, JPEG, GIF) as a new surface, or null.
Surface* load_image_file(const std::string& path);
Surface* load_image_memory(const void* data, size_t size);
// The surface as a 16-bit bit-field BMP; false when the file cannot be written.
bool save_bmp(const Surface& surface, const std::string& path);

}  // namespace zal::game
