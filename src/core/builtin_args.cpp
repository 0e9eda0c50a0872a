/*
 * Turns the top cells of the parameter stack into argument lists in call order. The count comes
 * from the last save mark or from the caller, and cells are popped last to first so index 0 is the
 * first argument.
 */
#include "core/builtin_args.h"

#include "core/typed_slot.h"
#include "vm/var_access.h"

namespace zal {

std::vector<Cell> pop_marked_args() {
    int n = count_above_mark();
    release_save_mark();
    return pop_args(n);
}

std::vector<Cell> pop_args(int n) {
    std::vector<Cell> args(n > 0 ? n : 0);
    // Filled from the back because the first pop yields the last argument.
    for (int i = n - 1; i >= 0; --i) args[i] = *pop_cell();
    return args;
}

ArgCells::ArgCells(int n) : count_(n > 0 ? static_cast<size_t>(n) : 0) {
    if (count_ > kInline) spill_.resize(count_);
    cells_ = count_ > kInline ? spill_.data() : inline_;
    for (size_t i = count_; i-- > 0;) cells_[i] = *pop_cell();
}

Var* arg_variable(const Cell& c) { return cell_variable(&c); }

Var* arg_target(const Cell& c) { return resolve_alias(cell_variable(&c)); }

Cell* push_var_value(Var* v) {
    // no_alias applies to a single push: it is cleared, and that one alias is not followed.
    if (vm.no_alias) vm.no_alias = 0;
    else v = resolve_alias(v);
    Value value = get_value(v, nullptr);
    present_owned_pointer(v, value);
    return push_cell(value.number, value.data, v, nullptr, var_cell_flags(v));
}

}  // namespace zal
