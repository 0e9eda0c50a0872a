// Calling one member of an automation object through IDispatch::Invoke.
#pragma once
#include "com/variant_values.h"

namespace zal::com {

// Clears the member's result and the kept exception, converts the
// arguments, invokes (a get tries method-or-get first, then get alone; a
// put names its value as the property-put argument) and keeps the result,
// or the exception when the call raised one. The HRESULT is also the
// object's last error.
HRESULT call_member(AutomationObject& o, MemberEntry& m, const Cell* cells, size_t count, CallArgs& ca);

}  // namespace zal::com
