// evalstring: a template whose brace groups are replaced by the values of
// the expressions inside them, run in the caller's local scope.
#include <string>

#include "host/loader.h"
#include "host/run_builtins.h"
#include "host/startup.h"
#include "lib/cell_text.h"
#include "platform/paths.h"
#include "vm/app_record.h"
#include "vm/operators.h"
#include "vm/runtime_error.h"

namespace zal {

namespace {

// Loads and runs the group's expression (a file of that name instead, when
// one exists) and returns the text of the value it leaves on the stack. A
// bare expression is no statement of the language, so the expression is
// compiled as the argument of push, which leaves its value on the stack.
std::string group_value(const std::string& expression) {
    App* caller = vm.app;
    if (!caller) return {};
    Cell* before = caller->stack_top;
    std::string file = resolve_program_file(expression);
    bool is_file = !expression.empty() && path_exists(file) && !is_directory(file);
    App* image = is_file ? load_program(file.c_str(), nullptr, false, kRunCallerScope)
                         : load_program(nullptr, ("push(" + expression + ");").c_str(), false, kRunCallerScope);
    vm.app = caller;
    std::string value = image ? "" : "[Error]";
    if (caller->stack_top != before && caller->stack_top->depth > before->depth) {
        Cell* first = before->up;
        value = cell_narrow_text(*first);
        while (caller->stack_top != before) drop_cell_blocks(pop_cell());
    }
    if (image && app_is_loaded(image)) {
        forget_loaded_program(image);
        app_free(image);
    }
    return value;
}

}  // namespace

void bi_evalstring(Node*) {
    Cell c = *pop_cell();
    CellText template_text(c);
    std::string text(template_text.narrow());
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '{') {
            out += text[i++];
            continue;
        }
        size_t end = i + 1;
        for (int depth = 0; end < text.size(); ++end) {
            if (text[end] == '{') ++depth;
            else if (text[end] == '}' && --depth < 0) break;
        }
        if (end >= text.size()) report_runtime_error(true, "Missing }");
        out += group_value(text.substr(i + 1, end - i - 1));
        i = end + 1;
    }
    push_text_result(out);
}

}  // namespace zal
