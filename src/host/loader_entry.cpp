// Calling a procedure of a program image from the load driver (the entry
// procedure, LOAD.ZAL's UPDATE).
#include <vector>
#include "host/loader_internal.h"
#include "platform/arena.h"
#include "vm/app_record.h"
#include "vm/machine.h"

namespace zal {

Node* find_procedure_start(App* app, const char* name) {
    ProcRecord* record = app_find_procedure(app, name);
    return record != nullptr ? record->start : nullptr;
}

bool call_procedure(App* app, Node* start, std::initializer_list<CallArgument> arguments, bool* result_true) {
    App* caller = vm.app;
    vm.app = app;
    std::vector<char*> texts;
    Cell* before = app->stack_top;
    set_save_mark();
    for (const CallArgument& a : arguments) {
        char* text = nullptr;
        if (a.text != nullptr) {
            text = arena::strdup(app->heap, a.text);
            texts.push_back(text);
        }
        push_cell(a.number, text, nullptr, nullptr, 0);
    }
    run_procedure(app, start, nullptr);
    // The image may have been freed by its own code: then nothing of it is touched.
    bool still_there = app_is_loaded(app);
    bool has_result = false;
    if (still_there) {
        vm.app = app;
        release_save_mark();
        has_result = app->stack_top != before;
        if (has_result && result_true != nullptr) {
            const Cell* top = app->stack_top;
            *result_true = top->data != nullptr || cell_number(top) != 0;
        }
        app->stack_top = before;
        for (char* t : texts) arena::free(t);
    }
    vm.app = caller;
    return has_result;
}

}  // namespace zal
