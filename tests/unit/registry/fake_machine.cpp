// TEMPORARY: see fake_machine.h. Remove once the virtual machine defines
// these symbols.
#include "fake_machine.h"

#include <cstdarg>
#include <cstdio>

namespace zal {

// Value-initialized so every register starts zeroed; reset() replaces it with a fresh one between
// tests.
Machine vm{};

namespace fake {

Stack stack;
std::vector<std::string> reported;
std::vector<bool> reported_may_continue;

namespace {
// One cell shared by every pop_cell call, so a returned pointer stays good only until the next
// pop.
Cell popped{};
App fake_app_record{};
}  // namespace

// Empties the numbers, marks and reports, then zeroes vm and points vm.app at a zeroed App record,
// so code that reads through vm.app finds an object.
void reset() {
    stack = Stack{};
    reported.clear();
    reported_may_continue.clear();
    vm = Machine{};
    vm.app = &fake_app_record;
}

}  // namespace fake

// Only the number is kept; the other arguments are ignored and no cell is returned.
Cell* push_cell(double number, void*, Var*, void*, uint32_t) {
    fake::stack.numbers.push_back(number);
    return nullptr;
}

Cell* pop_cell() {
    Cell& popped = fake::popped;
    // Popping an empty stack gives a zeroed cell instead of failing.
    popped = Cell{};
    if (!fake::stack.numbers.empty()) {
        popped.number = fake::stack.numbers.back();
        fake::stack.numbers.pop_back();
    }
    return &popped;
}

Cell* set_save_mark() {
    fake::stack.marks.push_back(fake::stack.numbers.size());
    return nullptr;
}

Cell* release_save_mark() {
    if (!fake::stack.marks.empty()) fake::stack.marks.pop_back();
    return nullptr;
}

int count_above_mark() {
    // With no mark set, counting starts from the bottom, so the whole stack counts.
    size_t base = fake::stack.marks.empty() ? 0 : fake::stack.marks.back();
    return static_cast<int>(fake::stack.numbers.size() - base);
}

void drop_cell_blocks(Cell*) {}

void report_runtime_error(bool may_continue, const char* fmt, ...) {
    char text[512];
    va_list args;
    va_start(args, fmt);
    // vsnprintf cuts off any message longer than 511 characters.
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    fake::reported.push_back(text);
    fake::reported_may_continue.push_back(may_continue);
}

}  // namespace zal
