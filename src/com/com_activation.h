// Creating objects by class id: the class's server library (found in the
// registry store) is loaded once and kept; its DllGetClassObject hands out
// the class factory. Initialisation is counted so that it stays balanced.
#pragma once
#include <string>
#include <string_view>

#include "com/com_types.h"

namespace zal::com {

void com_initialize();
void com_uninitialize();
int com_init_count();

// A ProgID first, then a class id in brace form; CO_E_CLASSSTRING when
// neither names a registered class.
HRESULT class_from_text(std::u16string_view text, CLSID& out);
HRESULT create_instance(const CLSID& clsid, const IID& iid, void** out);
// Loads the library, calls its DllRegisterServer (or DllUnregisterServer)
// when it has one and unloads it; the entry's result, or the failure.
HRESULT call_registration_entry(const std::string& path, bool unregister = false);

}  // namespace zal::com
