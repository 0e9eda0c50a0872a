// How the built-ins of the data model take their arguments from the
// parameter stack.
#pragma once
#include <vector>

#include "core/scope.h"
#include "vm/machine.h"

namespace zal {

// Cells above the last save mark, first argument first; the mark is
// released and the cells popped (copied, so later pushes cannot change them).
std::vector<Cell> pop_marked_args();
// The top n cells, first argument first.
std::vector<Cell> pop_args(int n);
// The top n cells, first argument first, popped without touching the heap for the usual few
// arguments: the same contents as pop_marked_args / pop_args give.
class ArgCells {
public:
    explicit ArgCells(int n);
    ArgCells(const ArgCells&) = delete;
    ArgCells& operator=(const ArgCells&) = delete;
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    const Cell& operator[](size_t i) const { return cells_[i]; }
    const Cell* begin() const { return cells_; }
    const Cell* end() const { return cells_ + count_; }

private:
    static constexpr size_t kInline = 8;
    Cell inline_[kInline];
    std::vector<Cell> spill_;
    Cell* cells_;
    size_t count_;
};
// Releases the last save mark and tells how many cells lie above it:
// ArgCells args(release_marked_count()) is pop_marked_args without the heap.
inline int release_marked_count() {
    int n = count_above_mark();
    release_save_mark();
    return n;
}
// The variable a cell names (its variable, else its text resolved or
// created as undeclared in the current local scope).
Var* arg_variable(const Cell& c);
// Same, following alias links to the variable the argument stands for.
Var* arg_target(const Cell& c);
// The value of a cell as data and number.
inline Value cell_value(const Cell& c) { return {c.data, c.number}; }
// Pushes a variable's value the way a variable push does (aliases
// followed, pointer presentation applied).
Cell* push_var_value(Var* v);

}  // namespace zal
