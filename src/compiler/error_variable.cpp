/*
 * Stores a message text in the ERROR% variable, with a length that counts its terminating zero.
 */
#include <cstring>
#include <string>
#include "compiler/diagnostics.h"
#include "core/scope.h"

namespace zal {

void store_error_variable(const std::string& text) {
    define_variable("ERROR%", const_cast<char*>(text.c_str()), 0, nullptr, static_cast<long>(text.size() + 1));
}

}  // namespace zal
