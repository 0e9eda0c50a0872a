/*
 * Makes a carrier executable by reading the running runtime's own file, keeping only its bytes
 * before any marker already there, then appending the marker and the stored program and writing
 * the result atomically.
 */
#include "host/carrier_writer.h"
#include "host/carrier_marker.h"
#include "platform/file_io.h"
#include "platform/paths.h"

namespace zal {

std::string_view runtime_part(std::string_view image) {
    size_t at = image.find(carrier_marker());
    return at == std::string_view::npos ? image : image.substr(0, at);
}

bool write_carrier_executable(const std::string& path, std::string_view stored_program) {
    std::string self = executable_path();
    std::string image;
    if (self.empty() || !read_whole_file(self, image)) return false;
    // A carrier making a carrier passes on only its runtime.
    std::string carrier(runtime_part(image));
    carrier += carrier_marker();
    carrier.append(stored_program);
    // The 0777 mode is what lets the written carrier be started as a program.
    return write_file_atomic(resolve_path(path), carrier, 0777);
}

}  // namespace zal
