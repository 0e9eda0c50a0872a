// The marker that separates a carrier executable from the compiled program
// appended to it. It is assembled at run time and never stored whole in
// the runtime itself, so that the runtime cannot mistake itself for a
// carrier.
#pragma once
#include <string>

namespace zal {

constexpr size_t kCarrierMarkerLength = 12;
const std::string& carrier_marker();

// Offset of the marker in an executable, -1 without one. A carrier is the
// runtime's own file with the marker and program appended, so the marker
// stands where the runtime's file ended: that place is read first, and the
// whole file is searched only when the end cannot be told.
long long find_carrier_marker(const std::string& executable);

}  // namespace zal
