// Start-up registration: every row of the table, family by family, with
// the handler that a subsystem binds to its name.
#include "host/builtin_registration.h"

#include <cstring>

#include "registry/builtin_table.h"
#include "registry/registry.h"
#include "vm/builtin_standin.h"

namespace zal {

namespace {

// Entries that run their partner's routine; each partner is registered
// before the entry that shares it. UNPROTECT has a routine of its own: it
// clears the read-only mark that PROTECT sets.
struct SharedHandler {
    const char* name;
    const char* partner;
};
constexpr SharedHandler kSharedHandlers[] = {
    {"shl", "<<"}, {"shr", ">>"}, {"^", "xor"}, {"ptr", "@"},
};

Handler handler_for(const BuiltinRow& row) {
    if (row.kind == BK_KEYWORD) return nullptr;
    for (const SharedHandler& shared : kSharedHandlers) {
        if (std::strcmp(row.name, shared.name) != 0) continue;
        if (Handler h = bound_handler(shared.partner)) return h;
        break;
    }
    Handler h = bound_handler(row.name);
    return h != nullptr ? h : builtin_not_available;
}

void register_row(const BuiltinRow& row) {
    Handler handler = handler_for(row);
    switch (row.kind) {
    case BK_KEYWORD:
    case BK_DECLARATION:
        registry_register_variable(row.name, handler, row.variable_args, row.stack_mark);
        break;
    case BK_OPERATOR:
        registry_register(row.name, handler);
        break;
    case BK_FIXED:
        registry_register_fixed(row.name, handler, row.arg_count, row.results);
        break;
    case BK_VARIABLE:
        registry_register_variable_result(row.name, handler, row.variable_args, row.stack_mark,
                                          row.results);
        break;
    }
}

}  // namespace

void register_builtins() {
    registry_set_standin(builtin_not_available);
    for (const BuiltinFamily& family : builtin_families())
        for (const BuiltinRow& row : family.rows) register_row(row);
}

}  // namespace zal
