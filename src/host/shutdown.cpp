#include "host/shutdown.h"

#include "com/com_lifecycle.h"
#include "core/scope.h"
#include "debug/debug_switches.h"
#include "host/breakpoints.h"
#include "host/loader.h"
#include "platform/registry_store.h"
#include "ui/message_queue.h"

namespace zal {

void run_message_loop_while_loaded() {
    // The wait is sliced, so that a program released by another thread
    // (freeapp) ends the loop without a message.
    while (programs_loaded()) {
        QueuedMessage m;
        if (take_message(m, 20)) dispatch_message(m);
    }
}

void shut_down() {
    if (g_shared_list) clear_scope(g_shared_list, true);
    write_debug_reports();
    for (const char* value : {"RUNNING", "IDE", "RUNTIME"}) registry_delete_value(kDebuggerKey, value);
    com::com_shut_down();
}

}  // namespace zal
