/*
 * Keeps at most one pending type library, releasing any it replaces, and brings COM up and down,
 * freeing controls, then objects, then that library.
 */
#include "com/com_lifecycle.h"

#include "com/automation_object.h"
#include "com/com_activation.h"
#include "com/hosted_control.h"
#include "com/typelib_pending.h"

namespace zal::com {

namespace {
ITypeLib* g_pending = nullptr;
}

void set_pending_type_library(ITypeLib* lib) {
    if (g_pending) g_pending->Release();
    g_pending = lib;
}

ITypeLib* take_pending_type_library() {
    ITypeLib* lib = g_pending;
    // Taking hands ownership to the caller, so the slot will no longer release it.
    g_pending = nullptr;
    return lib;
}

void com_start_up() { com_initialize(); }

void com_shut_down() {
    // Controls first: they own automation objects of their own.
    free_all_controls();
    free_all_objects();
    set_pending_type_library(nullptr);
    com_uninitialize();
}

}  // namespace zal::com
