// The marker that separates a carrier executable from the compiled program
// appended to it. It is assembled at run time and never stored whole in
// the runtime itself, so that the runtime cannot mistake itself for a
// carrier.
#pragma once
#include <string>

namespace zal {

constexpr size_t kCarrierMarkerLength = 12;
const std::string& carrier_marker();

}  // namespace zal
