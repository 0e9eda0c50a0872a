// The parameter stack of the current application, inline because every
// node pushes or pops: cells are allocated once from the application heap
// and reused (the link to the cell above survives a pop); save marks
// record stack tops.
#pragma once
// Included at the end of vm/machine.h, which defines App, Cell and vm.

namespace zal {

// Out of line: a new cell above the top, and save marks past the array.
Cell* grow_stack(App* app);
Cell** extra_mark_slot(App* app, uint32_t index);
Cell* set_save_mark_slow(App* app);

inline Cell* push_cell(double number, void* data, Var* var, void* slot, uint32_t flags) {
    App* app = vm.app;
    Cell* c = app->stack_top->up;
    if (__builtin_expect(!c, 0)) c = grow_stack(app);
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

inline Cell* push_number(double n) { return push_cell(n, nullptr, nullptr, nullptr, 0); }

// The bottom cell is never popped: popping an empty stack yields it.
inline Cell* pop_cell() {
    App* app = vm.app;
    Cell* top = app->stack_top;
    if (__builtin_expect(top->down != nullptr, 1)) app->stack_top = top->down;
    return top;
}

inline Cell* set_save_mark() {
    App* app = vm.app;
    uint32_t index = app->save_mark_count;
    if (__builtin_expect(index >= kMaxSaveMarks, 0)) return set_save_mark_slow(app);
    app->save_marks[index] = app->stack_top;
    app->save_mark_count = index + 1;
    return app->stack_top;
}

inline Cell* saved_mark(App* app, uint32_t index) {
    return index < kMaxSaveMarks ? app->save_marks[index] : *extra_mark_slot(app, index);
}

inline Cell* release_save_mark() {
    App* app = vm.app;
    // An unbalanced release marks the bottom: every cell counts.
    if (__builtin_expect(app->save_mark_count == 0, 0)) return app->bottom;
    uint32_t index = --app->save_mark_count;
    Cell* mark = saved_mark(app, index);
    // A mark above the current top (cells popped below it) counts nothing.
    if (__builtin_expect(mark->depth > app->stack_top->depth, 0)) return app->stack_top;
    return mark;
}

inline int count_above_mark() {
    App* app = vm.app;
    if (app->save_mark_count == 0) return static_cast<int>(app->stack_top->depth);
    Cell* mark = saved_mark(app, app->save_mark_count - 1);
    int n = static_cast<int>(app->stack_top->depth) - static_cast<int>(mark->depth);
    return n > 0 ? n : 0;
}

// Cells pushed above a released mark.
inline int cells_above(const Cell* mark) {
    int n = static_cast<int>(vm.app->stack_top->depth) - static_cast<int>(mark->depth);
    return n > 0 ? n : 0;
}

// Moves a value from one cell to another (cells keep their links and
// depth); the source gives up its temporaries.
inline void move_cell_value(Cell* dst, Cell* src) {
    dst->number = src->number;
    dst->data = src->data;
    dst->var = src->var;
    dst->slot = src->slot;
    dst->flags = src->flags;
    dst->type_mark = src->type_mark;
    dst->element = src->element;
    dst->temp_blocks = src->temp_blocks;
    src->temp_blocks = nullptr;
}

}  // namespace zal
