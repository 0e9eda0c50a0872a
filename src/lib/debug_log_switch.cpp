// _debuglog: starts the debug log in its default file and switches it on,
// or switches it off.
#include "vm/debug_log.h"
#include "core/builtin_args.h"
#include "lib/files_handlers.h"
#include "vm/operators.h"

namespace zal {

void bi__debuglog(Node*) {
    ArgCells args(1);
    bool on = cell_value_number(args[0], nullptr) != 0;
    if (on) debug_log_start(nullptr);
    set_debug_log_enabled(on);
}

}  // namespace zal
