// The type library COMLoadTypeLib loaded, kept for the next CreateCOMObject.
#pragma once
#include "com/com_interfaces.h"

namespace zal::com {

// Replaces the pending library (takes the caller's reference).
void set_pending_type_library(ITypeLib* lib);
// Hands the pending library over (the caller releases it), or null.
ITypeLib* take_pending_type_library();

}  // namespace zal::com
