#include "host/shutdown.h"

#include "core/scope.h"
#include "host/breakpoints.h"
#include "host/loader.h"
#include "platform/registry_store.h"

namespace zal {

void run_message_loop_while_loaded() {
    // Window programs come with the window system; until then no program
    // can stay loaded.
    while (programs_loaded()) break;
}

void shut_down() {
    if (g_shared_list) clear_scope(g_shared_list, true);
    for (const char* value : {"RUNNING", "IDE", "RUNTIME"}) registry_delete_value(kDebuggerKey, value);
}

}  // namespace zal
