// Showing the errors of a failed compile.
#include "compiler/source_files.h"
#include "host/loader.h"
#include "host/loader_internal.h"
#include "host/settings.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace zal {

void display_compile_errors(const std::string& path, const std::string& error_text, int run_mode) {
    std::string handler = root_file("ShowError.zal");
    // The handler itself failing to compile must not run it again.
    bool is_handler = !path.empty() && lower_ascii(name_part(path)) == "showerror.zal";
    if (!is_handler && path_exists(handler)) {
        load_program(handler.c_str(), nullptr, false, kRunTopLevel);
        return;
    }
    if (run_mode == kRunTopLevel) message_box("ERROR", narrow_to_utf8(error_text), MB_OK | MB_ICONERROR);
}

}  // namespace zal
