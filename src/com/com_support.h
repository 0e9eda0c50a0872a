// The object model's memory helpers: BSTRs, VARIANTs, SAFEARRAYs and the
// task allocator. The runtime exports them with C names so that the
// servers it loads share one allocator (the low arena: every block a
// program may see the address of is below 2 GiB); the counters let a test
// account for every block and object.
#pragma once
#include <string_view>

#include "com/com_types.h"

extern "C" {

// BSTR: a 32-bit byte count, the UTF-16 units, a zero unit; the pointer
// names the first unit. A null BSTR is the empty text.
zal::com::BSTR zalcom_bstr_alloc(const char16_t* units, uint32_t length);
void zalcom_bstr_free(zal::com::BSTR text);
uint32_t zalcom_bstr_length(zal::com::BSTR text);

void* zalcom_task_alloc(size_t bytes);   // zero-filled
void zalcom_task_free(void* block);

void zalcom_variant_init(zal::com::VARIANT* v);
// Frees what the VARIANT owns (text, array, interface reference) and empties it.
zal::com::HRESULT zalcom_variant_clear(zal::com::VARIANT* v);
zal::com::HRESULT zalcom_variant_copy(zal::com::VARIANT* to, const zal::com::VARIANT* from);

// One-dimensional arrays; the element type is kept with the array.
zal::com::SAFEARRAY* zalcom_safearray_create(zal::com::VARTYPE vt, int32_t lower_bound, uint32_t count);
zal::com::HRESULT zalcom_safearray_destroy(zal::com::SAFEARRAY* array);
zal::com::VARTYPE zalcom_safearray_vartype(const zal::com::SAFEARRAY* array);
// Element copies: BSTRs duplicated, interfaces referenced, VARIANTs copied.
zal::com::HRESULT zalcom_safearray_get(zal::com::SAFEARRAY* array, int32_t index, void* out);
zal::com::HRESULT zalcom_safearray_put(zal::com::SAFEARRAY* array, int32_t index, const void* value);

// Class registration in the registry store, for servers' registration
// entry points. clsid in brace form; a null progid registers none.
int zalcom_register_class(const char* clsid, const char* progid, const char* server_path, int is_control);
int zalcom_unregister_class(const char* clsid, const char* progid);

// Live blocks of the helpers (BSTRs, arrays, task blocks): a test's audit.
long zalcom_live_blocks();
}

namespace zal::com {

inline BSTR bstr_from(std::u16string_view text) {
    return zalcom_bstr_alloc(text.data(), static_cast<uint32_t>(text.size()));
}
inline std::u16string_view bstr_view(BSTR text) {
    return text ? std::u16string_view(text, zalcom_bstr_length(text)) : std::u16string_view();
}

}  // namespace zal::com
