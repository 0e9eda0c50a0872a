// COMERROR% and COMERRORDESC%, the outcome of the last COM built-in.
#pragma once
#include "com/automation_object.h"

namespace zal::com {

void clear_status();
// Clears both, then COMERROR% = the HRESULT and, after an exception,
// COMERRORDESC% = its description as 8-bit text.
void set_status(HRESULT hr, const AutomationObject* o = nullptr);

}  // namespace zal::com
