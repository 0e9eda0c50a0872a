// Stand-in for the load driver until the compiler and the program loader
// are built: it says clearly that it cannot run the program yet.
#include <cstdio>

#include "host/exit_status.h"
#include "host/loader.h"

namespace zal {

std::string g_embedded_path;
size_t g_embedded_size = 0;
bool g_command_line_program = false;

App* load_program(const char* path, const char* source, bool, int) {
    std::fprintf(stderr, "zal: cannot run %s: loading programs is not built yet\n",
                 path ? path : (source ? "the embedded program" : "(nothing)"));
    note_failure();
    return nullptr;
}

void compile_file(const char* name, bool) {
    std::fprintf(stderr, "zal: cannot compile %s: the compiler is not built yet\n", name);
    note_failure();
}

bool programs_loaded() { return false; }

}  // namespace zal
