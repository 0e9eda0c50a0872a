// The marker built-ins the compiler places around statements when the
// debugger link (__DEBUG before a statement) or the profiler (__PROFILE
// after it) is on.
#include "core/builtin_args.h"
#include "debug/debug_markers.h"
#include "debug/debugger_link.h"
#include "debug/profiler.h"
#include "debug/source_position.h"
#include "platform/numtext.h"
#include "registry/builtin_bind.h"

namespace zal {

namespace {

void bi__debug(Node* n) { line_hook(node_file_text(vm.app, n).c_str(), n->line); }

// The file name (a number is taken as its text) below the line; or, when
// the optimizer moved those two constants into the node, its text and
// number (the node's aux then keeps the record's position).
void bi__profile(Node* n) {
    if (n->text) {
        profile_point(vm.app, n->text, static_cast<uint32_t>(n->number), &n->aux);
        return;
    }
    ArgCells args(2);
    uint32_t line = static_cast<uint32_t>(to_int64(cell_number(&args[1])));
    const char* name = args[0].data ? cell_text(&args[0]) : nullptr;
    std::string number_name;
    if (!name) {
        number_name = number_to_text(args[0].number);
        name = number_name.c_str();
    }
    profile_point(vm.app, name, line);
}

const BuiltinBinding kBindings[] = {
    {"__debug", bi__debug},
    {"__profile", bi__profile},
    {nullptr, nullptr},
};

}  // namespace

bool is_debug_marker(const Node* node) {
    return node && (node->handler == bi__debug || node->inner == bi__debug);
}

const BuiltinBinding* debug_builtin_bindings() { return kBindings; }

}  // namespace zal
