// Whether a compiled file can stand in for its source.
#include <sys/stat.h>
#include "compiler/zac_format.h"
#include "host/loader.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace zal {

namespace {

// Last-write time in nanoseconds, or -1 when the file does not exist.
long long modified_ns(const std::string& os_path) {
    struct stat st;
    if (os_path.empty() || ::stat(os_path.c_str(), &st) != 0) return -1;
    return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

bool ends_with_zac(const std::string& name) {
    return name.size() >= 4 && lower_ascii(name.substr(name.size() - 4)) == ".zac";
}

}  // namespace

bool compiled_file_is_current(const std::string& source_path, const std::string& compiled_path) {
    std::string plain;
    return compiled_file_is_current(source_path, compiled_path, &plain);
}

bool compiled_file_is_current(const std::string& source_path, const std::string& compiled_path, std::string* plain_out) {
    if (ends_with_zac(source_path)) return true;
    std::string& plain = *plain_out;
    plain.clear();
    if (!read_zac_file(compiled_path, plain)) return false;
    ZacHeader header;
    if (!parse_zac_header(plain, header) || !zac_header_is_current(header)) return false;
    // A cut or damaged file would drop the load: compile the source instead.
    if (!zac_records_valid(plain)) return false;
    long long compiled = modified_ns(resolve_path(compiled_path));
    long long source = modified_ns(resolve_path(source_path));
    if (compiled < 0 || source < 0 || source > compiled) return false;
    // A runtime as new as the compiled file (or newer) may read it differently.
    long long runtime = modified_ns(executable_path());
    return runtime < compiled;
}

}  // namespace zal
