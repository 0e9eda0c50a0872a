// showmessage, debug, processmessages and handlemessage.
#include <string>
#include "vm/debug_log.h"
#include "core/builtin_args.h"
#include "platform/message_box.h"
#include "platform/text.h"
#include "ui/message_queue.h"
#include "ui/ui_builtins.h"
#include "vm/operators.h"
#include "vm/vm_hooks.h"

namespace zal {

// The texts of all arguments joined without separator, in a plain box
// titled "Message". Wide text anywhere makes the join wide.
void bi_showmessage(Node*) {
    std::vector<Cell> args = pop_marked_args();
    bool wide = false;
    for (const Cell& c : args) wide = wide || cell_is_wide(c);
    std::string shown;
    if (wide) {
        std::u16string joined;
        for (const Cell& c : args) joined += cell_is_wide(c) ? cell_wide_text(c) : narrow_to_wide(cell_narrow_text(c));
        shown = wide_to_utf8(joined);
    } else {
        std::string joined;
        for (const Cell& c : args) joined += cell_narrow_text(c);
        shown = narrow_to_utf8(joined);
    }
    message_box("Message", shown, MB_OK);
    push_number(0);
}

// A line "DEBUG> text" in the debug log while the log is on. Long texts
// are written whole.
void bi_debug(Node*) {
    Cell text = *pop_cell();
    if (!debug_log_enabled()) return;
    debug_log_write("DEBUG> " + cell_narrow_text(text));
}

void bi_processmessages(Node*) { process_waiting_messages(); }

void bi_handlemessage(Node*) {
    QueuedMessage m;
    if (take_message(m, 0)) dispatch_message(m);
}

}  // namespace zal
