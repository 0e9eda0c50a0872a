// The parameter stack of the current application: cells are allocated once
// from the application heap and reused (the link to the cell above survives
// a pop), save marks record stack tops.
#include <cstdlib>
#include "platform/arena.h"
#include "vm/machine.h"
#include "vm/owned_blocks.h"

namespace zal {

static Cell* new_cell_above(App* app, Cell* below) {
    auto* c = static_cast<Cell*>(arena::alloc(app->heap, sizeof(Cell)));
    if (!c) {
        // The stack cannot grow: the runtime cannot go on safely.
        std::abort();
    }
    c->down = below;
    c->depth = below ? below->depth + 1 : 0;
    if (below) below->up = c;
    return c;
}

Cell* stack_bottom() { return vm.app->bottom; }

Cell* push_cell(double number, void* data, Var* var, void* slot, uint32_t flags) {
    App* app = vm.app;
    Cell* top = app->stack_top;
    Cell* c = top->up;
    if (!c) c = new_cell_above(app, top);
    c->number = number;
    c->data = data;
    c->var = var;
    c->slot = slot;
    c->flags = flags;
    c->type_mark = 0;
    c->temp_blocks = nullptr;
    app->stack_top = c;
    return c;
}

Cell* push_copy(const Cell* c) {
    return push_cell(c->number, c->data, c->var, c->slot, c->flags);
}

Cell* pop_cell() {
    App* app = vm.app;
    Cell* top = app->stack_top;
    // The bottom cell is never popped: popping an empty stack yields it.
    if (top->down) app->stack_top = top->down;
    return top;
}

void drop_cell_blocks(Cell* c) {
    if (c->temp_blocks) {
        free_owned_chain(c->temp_blocks);
        c->temp_blocks = nullptr;
    }
}

static Cell** mark_slot(App* app, uint32_t index) {
    if (index < kMaxSaveMarks) return &app->save_marks[index];
    uint32_t extra = index - kMaxSaveMarks;
    if (extra >= app->extra_mark_capacity) {
        uint32_t cap = app->extra_mark_capacity ? app->extra_mark_capacity * 2 : 1024;
        auto* grown = static_cast<Cell**>(std::realloc(app->extra_marks, cap * sizeof(Cell*)));
        if (!grown) return nullptr;
        app->extra_marks = grown;
        app->extra_mark_capacity = cap;
    }
    return &app->extra_marks[extra];
}

Cell* set_save_mark() {
    App* app = vm.app;
    Cell** slot = mark_slot(app, app->save_mark_count);
    if (!slot) {
        report_runtime_error(false, "Out of memory for stack marks");
        return app->stack_top;
    }
    *slot = app->stack_top;
    app->save_mark_count++;
    return app->stack_top;
}

Cell* release_save_mark() {
    App* app = vm.app;
    // An unbalanced release marks the bottom: every cell counts.
    if (app->save_mark_count == 0) return app->bottom;
    app->save_mark_count--;
    Cell* mark = *mark_slot(app, app->save_mark_count);
    // A mark above the current top (cells popped below it) counts nothing.
    if (mark->depth > app->stack_top->depth) return app->stack_top;
    return mark;
}

int count_above_mark() {
    App* app = vm.app;
    if (app->save_mark_count == 0) return static_cast<int>(app->stack_top->depth);
    Cell* mark = *mark_slot(app, app->save_mark_count - 1);
    int n = static_cast<int>(app->stack_top->depth) - static_cast<int>(mark->depth);
    return n > 0 ? n : 0;
}

int cells_above(const Cell* mark) {
    int n = static_cast<int>(vm.app->stack_top->depth) - static_cast<int>(mark->depth);
    return n > 0 ? n : 0;
}

}  // namespace zal
