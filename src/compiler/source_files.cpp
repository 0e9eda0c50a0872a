/*
 * Checks, reads and splits ZAL source paths; folder_part and name_part treat both '\' and '/' as
 * separators.
 */
#include "compiler/source_files.h"
#include "platform/file_io.h"
#include "platform/paths.h"

namespace zal {

bool source_file_exists(const std::string& zal_path) {
    // Empty paths and folders count as missing, so read_source_file fails on them before
    // resolve_path is reached.
    return !zal_path.empty() && path_exists(zal_path) && !is_directory(zal_path);
}

bool read_source_file(const std::string& zal_path, std::string& out) {
    if (!source_file_exists(zal_path)) return false;
    return read_whole_file(resolve_path(zal_path), out);
}

std::string folder_part(const std::string& path) {
    size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::string name_part(const std::string& path) {
    size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace zal
