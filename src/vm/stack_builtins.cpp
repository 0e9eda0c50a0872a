// Built-ins that work on the parameter stack directly: push, pull,
// countstack, dupstack, dropstack, clearstack.
#include <vector>
#include "vm/assignment.h"
#include "vm/stack_builtins.h"
#include "vm/var_access.h"

namespace zal {

void bi_push(Node*) { release_save_mark(); }

// The top value goes to the first variable, the next to the second, ...
void bi_pull(Node*) {
    Cell* mark = release_save_mark();
    int count = cells_above(mark);
    std::vector<Cell> targets;
    targets.reserve(static_cast<size_t>(count));
    for (Cell* c = mark->up; c && count-- > 0; c = c->up) targets.push_back(*c);
    vm.app->stack_top = mark;
    for (Cell& t : targets) {
        if (!t.var) t.var = cell_variable(&t);
        Cell value = *pop_cell();
        assign_cell(t, value);
    }
}

void bi_countstack(Node*) {
    Cell target = *pop_cell();
    Cell value{};
    value.number = vm.app->stack_top->depth + 1;
    if (!target.var) target.var = cell_variable(&target);
    if (target.var) assign_cell(target, value);
}

void bi_dupstack(Node*) {
    Cell* top = vm.app->stack_top;
    push_cell(top->number, top->data, top->var, top->slot, top->flags);
}

void bi_dropstack(Node*) { drop_cell_blocks(pop_cell()); }

// Empties the stack. The cells stay allocated for reuse, so save marks that
// still point at them remain valid (they count as marks at the bottom).
void bi_clearstack(Node*) {
    App* app = vm.app;
    for (Cell* c = app->stack_top; c && c != app->bottom; c = c->down) drop_cell_blocks(c);
    app->stack_top = app->bottom;
}

}  // namespace zal
