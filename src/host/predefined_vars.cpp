/*
 * Creates the shared variables every program finds at start, plus the platform define for the
 * preprocessor, from the start-up settings and the running process. Numbers and texts are each
 * made with define_variable. A list is defined empty, then reset, filled with texts, and loaded
 * with its first element current. create_predefined_variables needs the command line and its split
 * tokens.
 */
#include "host/predefined_vars.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>

#include "compiler/defines.h"
#include "core/list_ops.h"
#include "core/scope.h"
#include "host/settings.h"

namespace zal {

namespace {

constexpr double kInstanceHandle = 0x10000;
constexpr double kShowNormal = 1;
constexpr double kCurrentThreadPseudoHandle = 65;
constexpr double kCurrentProcessPseudoHandle = 66;

void define_number(const char* name, double value) { define_variable(name, nullptr, value, nullptr, 0); }

void define_text(const char* name, const std::string& text) {
    // The length counts the terminating zero, so "abc" passes 4.
    define_variable(name, const_cast<char*>(text.c_str()), 0, nullptr, static_cast<long>(text.size() + 1));
}

// A shared list variable of texts, its first element current.
void make_text_list(const char* name, const std::vector<std::string>& texts) {
    Var* list = define_variable(name, nullptr, 0, nullptr, 0);
    // When the definition fails, nothing is appended.
    if (!list) return;
    list_reset(list);
    for (const std::string& t : texts) list_append_text(list, t.c_str());
    list->current = list_head(list);
    list_load(list);
}

}  // namespace

// Only a desktop target gives "_WIN32"; every other setting, the handheld flag included, gives
// "_WIN32_WCE".
const char* platform_define_name() { return g_settings.target_pc ? "_WIN32" : "_WIN32_WCE"; }

void add_platform_define() {
    const std::string name = platform_define_name();
    // The define's value is the name in braces, e.g. "{_WIN32}".
    set_define(name, "{" + name + "}", true);
}

void create_predefined_variables(const std::string& command_line, const std::vector<std::string>& tokens) {
    // PLATFORM% is 0 for a desktop target and 1 otherwise, matching platform_define_name.
    define_number("PLATFORM%", g_settings.target_pc ? 0 : 1);
    define_number("HINSTANCE%", kInstanceHandle);
    define_number("NCMDSHOW%", kShowNormal);
    define_text("CMDLINE%", command_line);
    make_text_list("ARGV%", tokens);
    define_text("ROOT%", root_folder_text());
    define_text("VERSION%", version_text());
    define_number("THREAD%", kCurrentThreadPseudoHandle);
    define_number("PROCESS%", kCurrentProcessPseudoHandle);
    // The thread id comes from the Linux gettid system call and the process id from getpid, both
    // stored as numbers.
    define_number("THREADID%", static_cast<double>(syscall(SYS_gettid)));
    define_number("PROCESSID%", static_cast<double>(getpid()));
    // LIBPATH% starts as an empty list; folders that a program appends to it are the ones
    // library_folders reads for the include search.
    make_text_list("LIBPATH%", {});
    define_number("ERROR%", 0);
    define_number("LASTERROR%", 0);
    define_number("CS_DBLCLKS%", 0);
    for (const char* name : {"T_COLLIDE%", "S_COLLIDE%", "BUFFER%", "DELTA%", "DELTALIMIT%", "LIMITPPS%"})
        define_number(name, 0);
    define_number("BITSPERPIXEL%", 16);
    define_number("FREQUENCY%", 60);
    define_number("COMERROR%", 0);
    define_number("COMERRORDESC%", 0);
    define_number("REXERROR%", 0);
}

}  // namespace zal
