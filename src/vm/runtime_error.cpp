// Runtime error reports: diagnostic text, TRY capture into ERROR%, debug
// log, error box, and processor exceptions.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include "vm/debug_log.h"
#include "core/scope.h"
#include "vm/exit_status.h"
#include "platform/arena.h"
#include "platform/message_box.h"
#include "vm/node_kinds.h"
#include "vm/runtime_error.h"
#include "vm/runtime_error_line.h"
#include "vm/vm_hooks.h"

namespace zal {

// boxes_shown decides whether report_text shows the error box or writes the diagnostic to stderr.
ErrorSwitches g_error_switches;

// The record found last stays valid while it still carries the name
// (compared by hash, as every lookup does).
static Var* shared_variable(Var** cache, uint32_t* hash, const char* name) {
    // A zero hash means not yet computed, so the name is hashed on the first call only.
    if (!*hash) *hash = name_hash_upper(name);
    Var* v = *cache;
    // A cached record that lost its name or now carries another hash is looked up again in the
    // shared list. With no shared list the cache becomes null.
    if (v && v->name && v->hash == *hash) return v;
    *cache = g_shared_list ? find_in_list_hash(g_shared_list, *hash) : nullptr;
    return *cache;
}

Var* g_error_record = nullptr;
uint32_t g_error_hash = 0;

static Var* error_var() { return shared_variable(&g_error_record, &g_error_hash, "ERROR%"); }

static Var* g_lasterror_record = nullptr;
static uint32_t g_lasterror_hash = 0;

static Var* lasterror_var() { return shared_variable(&g_lasterror_record, &g_lasterror_hash, "LASTERROR%"); }

// Only the records are dropped; the hashes stay, since the names never change.
void forget_error_records() {
    g_error_record = nullptr;
    g_lasterror_record = nullptr;
}

void set_error_text(const char* text) {
    Var* v = error_var();
    if (!v) return;
    // The stored length counts the terminating NUL: "abc" is stored with length 4.
    if (text) set_value(v, const_cast<char*>(text), 0, nullptr, static_cast<long>(std::strlen(text) + 1));
    else set_value(v, nullptr, 0, nullptr, 0);
}

// Nothing is copied when ERROR% has no text or is wide, or when LASTERROR% already shares that
// pointer or holds equal text. This keeps repeated calls from reassigning the same value.
void copy_error_to_lasterror_slow() {
    if (!g_shared_list) return;
    Var* e = error_var();
    if (!e || !e->data || (e->flags & VF_WIDE)) return;
    Var* last = lasterror_var();
    if (!last || last->data == e->data) return;
    const char* text = static_cast<const char*>(e->data);
    if (last->data && std::strcmp(static_cast<const char*>(last->data), text) == 0) return;
    set_value(last, const_cast<char*>(text), 0, nullptr, static_cast<long>(std::strlen(text) + 1));
}

static std::string format_text(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
static std::string format_text(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    va_list copy;
    va_copy(copy, args);
    // The first vsnprintf only measures, on a copy, because it consumes the va_list. A negative
    // result, a format failure, yields an empty string.
    int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string out(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    // The size + 1 bound lets vsnprintf write its terminator into the slot std::string keeps after
    // its last character.
    if (n > 0) std::vsnprintf(out.data(), out.size() + 1, fmt, args);
    va_end(args);
    return out;
}

// The text after the last '\\' or '/' is returned, whichever comes later. For example,
// "a\\b/c.zal" gives "c.zal", and a path with neither separator comes back whole.
static const char* base_name(const char* path) {
    const char* slash = std::strrchr(path, '\\');
    const char* fwd = std::strrchr(path, '/');
    if (fwd && (!slash || fwd > slash)) slash = fwd;
    return slash ? slash + 1 : path;
}

// Base name of the node's source file: the application name for the main
// file; an included file by the path its load recorded.
static std::string source_name(const Node* n) {
    const char* app_name = vm.app && vm.app->name ? vm.app->name : "";
    // A name from the hook wins. Without one, source reference 0 is the main file and takes the
    // application name.
    if (g_vm_hooks.source_file_name) {
        if (const char* name = g_vm_hooks.source_file_name(vm.app, n->source_file)) return base_name(name);
    }
    if (n->source_file == 0) return app_name;
    return base_name(node_source_path(vm.app, n).c_str());
}

// With no current node, only the app name and message appear. The File line is left out when the
// name is empty.
std::string compose_runtime_diagnostic(const char* message) {
    const char* app_name = vm.app && vm.app->name ? vm.app->name : "";
    const Node* n = vm.node;
    if (!n) return format_text("App: %s\n\n%s", app_name, message);
    std::string file = source_name(n);
    const char* proc = vm.proc_name ? vm.proc_name : "";
    const char* opcode = node_listing_name(n);
    // The node's arena address identifies it, printed as 8 hex digits in the Offset field.
    unsigned identity = arena::address_of(n);
    if (file.empty())
        return format_text("App: %s\nProc: %s\nOpcode: %s\nChar/Line/Offset: %d, %d, 0x%08x\n\n%s", app_name, proc,
                           opcode, static_cast<int>(n->column), static_cast<int>(n->line), identity, message);
    return format_text("App: %s\nFile:%s\nProc: %s\nOpcode: %s\nChar/Line/Offset: %d, %d, 0x%08x\n\n%s", app_name,
                       file.c_str(), proc, opcode, static_cast<int>(n->column), static_cast<int>(n->line), identity,
                       message);
}

void write_log_line(const char* text) {
    std::string_view line(text);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    debug_log_write(line);
}

bool show_runtime_error_box(const std::string& text) {
    return message_box("ZAL Runtime Error", text, MB_OKCANCEL | MB_ICONSTOP) == IDCANCEL;
}

void shut_down_after_cancel() {
    if (g_vm_hooks.shut_down) g_vm_hooks.shut_down();
    halt_thread();
}

// Records the thread that runs static initialisation, so halt_thread can tell it apart.
static pthread_t g_main_thread = pthread_self();

void halt_thread() {
    std::fflush(nullptr);
    // All streams are flushed first. Then the main thread ends the process with exit_status(), and
    // any other thread ends only itself.
    if (pthread_equal(pthread_self(), g_main_thread)) std::exit(exit_status());
    pthread_exit(nullptr);
}

static void report_text(bool may_continue, const char* message) {
    std::string diagnostic = compose_runtime_diagnostic(message);
    // Inside a TRY, the full diagnostic only goes into ERROR%. There is no log, no box, and
    // vm.stop is left unchanged even when may_continue is false.
    if (vm.try_depth > 0) {
        set_error_text(diagnostic.c_str());
        return;
    }
    note_failure();
    write_runtime_error_line(message);
    std::string flat(message);
    // Line breaks become spaces so the log entry stays on one line.
    for (char& c : flat)
        if (c == '\n' || c == '\r') c = ' ';
    if (vm.node)
        write_log_line(format_text("** runtime error ** (%s) %s (%d,%d)\n", source_name(vm.node).c_str(), flat.c_str(),
                                   static_cast<int>(vm.node->line), static_cast<int>(vm.node->column))
                           .c_str());
    else
        write_log_line(format_text("** runtime error ** (%s) %s\n", vm.app && vm.app->name ? vm.app->name : "",
                                   flat.c_str())
                           .c_str());
    if (g_error_switches.boxes_shown) {
        if (g_vm_hooks.suspend_form_events) g_vm_hooks.suspend_form_events(true);
        bool cancel = show_runtime_error_box(diagnostic);
        if (g_vm_hooks.suspend_form_events) g_vm_hooks.suspend_form_events(false);
        // Cancel does not return: shut_down_after_cancel ends the thread.
        if (cancel) shut_down_after_cancel();
        if (g_vm_hooks.debugger_attached && vm.node && g_vm_hooks.debugger_stop) g_vm_hooks.debugger_stop(vm.node);
    } else {
        std::fprintf(stderr, "%s\n", diagnostic.c_str());
    }
    // Setting vm.stop makes run_nodes leave its loop after the current handler.
    if (!may_continue) vm.stop = 1;
}

void report_runtime_error(bool may_continue, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    char buf[1024];
    // Messages longer than 1023 characters are cut off.
    std::vsnprintf(buf, sizeof buf, fmt, args);
    va_end(args);
    report_text(may_continue, buf);
}

const char* exception_name(uint32_t code) {
    switch (code) {
    case 0x80000002u: return "Address misaligned";
    case 0x80000003u: return "Breakpoint";
    case 0x80000004u: return "Single step";
    case 0xC0000005u: return "Access violation";
    case 0xC000001Du: return "Illegal instruction";
    case 0xC0000094u: return "Integer divide by 0";
    case 0xC0000095u: return "Integer overflow";
    case 0xC0000096u: return "Priviledged instruction";
    // Any code not listed falls to this generic name.
    default: return "Floating point, or software exception";
    }
}

void handle_processor_exception(App* app, const char* proc_name, uint32_t code, uintptr_t address) {
    const char* name = exception_name(code);
    unsigned addr = static_cast<unsigned>(address);
    // Outside any TRY and in run mode 0, the exception is reported and stops the run. Otherwise
    // only ERROR% receives the text. The address is cut to 32 bits.
    if (vm.try_depth == 0 && app && app->run_mode == 0) {
        if (proc_name) report_runtime_error(false, "(%s)\n%s at 0x%x", proc_name, name, addr);
        else report_runtime_error(false, "%s at 0x%x", name, addr);
        return;
    }
    set_error_text(format_text("%s at 0x%x", name, addr).c_str());
}

}  // namespace zal
