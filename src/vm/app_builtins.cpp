// Application built-ins: findapp, appname, appsize, appbuffer, appform,
// freeapp, killapp; EXIT and HALT.
#include <cstring>
#include "platform/arena.h"
#include "vm/app_builtins.h"
#include "vm/app_record.h"
#include "vm/operators.h"
#include "vm/vm_hooks.h"

namespace zal {

// An application handle from a program: a loaded record or none.
static App* app_handle(const Cell& c) {
    // The number is turned back into an arena address and accepted only while that record is still
    // on the application list, so a handle to a freed or never-loaded image yields null.
    auto* app = static_cast<App*>(arena::pointer_from(cell_value_number(c, nullptr)));
    return app_is_loaded(app) ? app : nullptr;
}

static App* pop_app() {
    Cell c = *pop_cell();
    return app_handle(c);
}

static uint32_t main_window_of(App* app) {
    // Gives 0 unless the image has forms and the host installed a main-window hook.
    return app && app->forms && g_vm_hooks.main_window ? g_vm_hooks.main_window(app) : 0;
}

void bi_findapp(Node*) {
    Cell c = *pop_cell();
    std::string name = cell_narrow_text(c);
    // Names are compared exactly, in list order, and the first match wins; names are stored
    // upper-cased, so a lower-case argument finds nothing and 0 is pushed.
    for (App* a = vm.apps; a; a = a->next)
        if (a->name && name == a->name) {
            push_number(arena::address_of(a));
            return;
        }
    push_number(0);
}

void bi_appname(Node*) {
    App* app = pop_app();
    push_new_text(app && app->name ? app->name : "");
}

void bi_appsize(Node*) {
    App* app = pop_app();
    push_number(app ? app->code_size : 0);
}

void bi_appbuffer(Node*) {
    App* app = pop_app();
    push_number(app && app->code_buffer ? arena::address_of(app->code_buffer) : 0);
}

void bi_appform(Node*) {
    App* app = pop_app();
    push_number(main_window_of(app));
}

void bi_freeapp(Node*) {
    if (App* app = pop_app()) app_free(app);
}

constexpr uint32_t kUnloadMessage = 0x8001;

void bi_killapp(Node*) {
    App* app = pop_app();
    if (!app) return;
    uint32_t window = main_window_of(app);
    // With a main window and a post hook, the unload is only posted, carrying the record's
    // address; otherwise the image is freed at once.
    if (window && g_vm_hooks.post_message) g_vm_hooks.post_message(window, kUnloadMessage, arena::address_of(app), 0);
    else app_free(app);
}

}  // namespace zal
