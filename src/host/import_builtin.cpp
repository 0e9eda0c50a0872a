// import: declares a native library function at run time, as #DECLARE does
// while compiling.
#include <string>

#include "registry/registry.h"
#include "platform/numtext.h"
#include "vm/machine.h"

namespace zal {

// import(name, library, function, argument count, results, wide-text API,
// standard declaration): numbers are taken as integers, texts unchanged.
void bi_import(Node*) {
    constexpr int kArguments = 7;
    Cell args[kArguments];
    for (int i = kArguments - 1; i >= 0; --i) args[i] = *pop_cell();
    auto text = [&](int i) { return std::string(cell_text(&args[i])); };
    auto integer = [&](int i) { return to_int32(cell_number(&args[i])); };
    registry_register_native(text(0), text(1), text(2), integer(3), integer(4), integer(5), integer(6));
}

}  // namespace zal
