// Out-of-line parts of the parameter stack: growing it, save marks beyond
// the fixed array, dropped cells' blocks.
#include <cstdlib>
#include "platform/arena.h"
#include "vm/machine.h"
#include "core/owned_blocks.h"

namespace zal {

Cell* grow_stack(App* app) {
    Cell* below = app->stack_top;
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

Cell* push_copy(const Cell* c) {
    return push_cell(c->number, c->data, c->var, c->slot, c->flags);
}

void drop_cell_blocks(Cell* c) {
    if (c->temp_blocks) owned_free_all(c->temp_blocks);
}

// Save marks beyond the fixed array (deep recursion) live on the ordinary heap.
Cell** extra_mark_slot(App* app, uint32_t index) {
    uint32_t extra = index - kMaxSaveMarks;
    if (extra >= app->extra_mark_capacity) {
        uint32_t cap = app->extra_mark_capacity ? app->extra_mark_capacity * 2 : 1024;
        while (cap <= extra) cap *= 2;
        auto* grown = static_cast<Cell**>(std::realloc(app->extra_marks, cap * sizeof(Cell*)));
        if (!grown) return nullptr;
        app->extra_marks = grown;
        app->extra_mark_capacity = cap;
    }
    return &app->extra_marks[extra];
}

Cell* set_save_mark_slow(App* app) {
    Cell** slot = extra_mark_slot(app, app->save_mark_count);
    if (!slot) {
        report_runtime_error(false, "Out of memory for stack marks");
        return app->stack_top;
    }
    *slot = app->stack_top;
    app->save_mark_count++;
    return app->stack_top;
}

}  // namespace zal
