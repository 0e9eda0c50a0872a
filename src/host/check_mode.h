// zal --check FILE [OPTION...]: compiles the program without running it,
// for editors' on-save checks and build scripts.
#pragma once
#include <string>

namespace zal {

// Compiles name (after the start-up settings are read) and returns the
// exit status: 0 when it compiles, 1 when it does not or cannot be found.
// Neither DEFAULT.ZAL nor a carried program runs, and no compiled file is
// written.
int check_program(const std::string& name);

}  // namespace zal
