// TEMPORARY test stand-in for the machine registers, the parameter stack
// and the runtime error report, used until the virtual machine provides
// them (fake_machine.cpp defines them for this test binary only). Remove
// both files once the real ones link.
#pragma once
#include <string>
#include <vector>

#include "vm/machine.h"

namespace zal::fake {

struct Stack {
    std::vector<double> numbers;   // bottom first
    std::vector<size_t> marks;     // sizes at each save mark
};

extern Stack stack;
extern std::vector<std::string> reported;   // messages given to report_runtime_error
extern std::vector<bool> reported_may_continue;

void reset();

}  // namespace zal::fake
