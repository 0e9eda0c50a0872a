// sprintf (into a variable) and printf (as the result): any number of
// arguments behind the format.
#include <vector>

#include "core/builtin_args.h"
#include "lib/cell_text.h"
#include "lib/formatter.h"
#include "lib/lib_handlers.h"
#include "vm/operators.h"

namespace zal {

namespace {

// The cell at format_at is the format, and every later cell becomes one FormatArg. A cell with
// data counts as text, any other cell as its number. Too few cells give "".
std::string format_cells(const std::vector<Cell>& cells, size_t format_at) {
    if (cells.size() <= format_at) return {};
    std::vector<FormatArg> args;
    for (size_t i = format_at + 1; i < cells.size(); ++i) {
        FormatArg a;
        a.is_text = cells[i].data != nullptr;
        if (a.is_text) a.text = cell_narrow_text(cells[i]);
        else a.number = cells[i].number;
        args.push_back(std::move(a));
    }
    return format_text(cell_narrow_text(cells[format_at]), args);
}

}  // namespace

void bi_sprintf(Node*) {
    std::vector<Cell> cells = pop_marked_args();
    // With no arguments at all, it returns without formatting or storing anything.
    if (cells.empty()) return;
    std::string text = format_cells(cells, 1);
    Var* target = arg_target(cells[0]);
    if (!target) return;
    char* copy = new_temp_text(text.size());
    if (!copy) return;
    text.copy(copy, text.size());
    // A slot is passed only when the target argument is a variable reference.
    void* slot = cells[0].var ? cells[0].slot : nullptr;
    set_value(target, copy, 0, slot, static_cast<long>(text.size() + 1));
    // The stored text is 8-bit, so a whole non-array variable loses its wide flag.
    if (!slot && !target->elem_type) target->flags &= ~VF_WIDE;
}

void bi_printf(Node*) {
    std::vector<Cell> cells = pop_marked_args();
    // printf has no target, so the format is the first cell.
    push_text_result(format_cells(cells, 0));
}

}  // namespace zal
