/*
 * Implements the exported memory helpers for texts, VARIANTs, one-dimensional SAFEARRAYs and task
 * blocks, all drawn from the low arena. Every block passes through block_alloc and block_free,
 * which keep one shared count of live blocks for zalcom_live_blocks to report. A BSTR pointer sits
 * 4 bytes past a byte count, and an array header block carries the element type just before the
 * SAFEARRAY. The VARIANT and array routines call each other: clearing a VARIANT destroys its
 * array, destroying an array clears its VARIANT elements, and copying a VARIANT array builds a new
 * array with zalcom_safearray_create and fills it through zalcom_safearray_put.
 */
#include "com/com_support.h"

#include <atomic>

#include "com/com_interfaces.h"
#include "com/com_registration.h"
#include "platform/arena.h"

using namespace zal::com;

namespace {

// Blocks handed out and not yet freed; only counts are kept, so relaxed ordering is enough.
std::atomic<long> g_live_blocks{0};

void* block_alloc(size_t bytes) {
    void* p = zal::arena::alloc(nullptr, bytes);
    // Only a successful allocation is counted, so a failed one leaves the count unchanged.
    if (p) g_live_blocks.fetch_add(1, std::memory_order_relaxed);
    return p;
}

void block_free(void* p) {
    // A null free is ignored and does not lower the count.
    if (!p) return;
    g_live_blocks.fetch_sub(1, std::memory_order_relaxed);
    zal::arena::free(p);
}

// The array header sits 8 bytes into its block, behind the element type.
constexpr size_t kArrayPrefix = 8;

size_t element_bytes(VARTYPE vt) {
    switch (vt) {
    case VT_I1: case VT_UI1: return 1;
    case VT_I2: case VT_UI2: case VT_BOOL: return 2;
    case VT_I4: case VT_UI4: case VT_R4: case VT_ERROR: case VT_INT: case VT_UINT: return 4;
    case VT_R8: case VT_CY: case VT_DATE: case VT_I8: case VT_UI8: return 8;
    case VT_BSTR: case VT_DISPATCH: case VT_UNKNOWN: return sizeof(void*);
    case VT_VARIANT: return sizeof(VARIANT);
    default: return 0;
    }
}

// Finds the element for an index by subtracting the lower bound in 64 bits, so extreme bounds
// cannot overflow; with lower bound 1 and 3 elements, index 3 gives offset 2, while index 0 gives
// -1 and index 4 gives 3, and both are rejected. Only one-dimensional arrays are accepted.
bool element_at(SAFEARRAY* a, int32_t index, char** at) {
    if (!a || a->dims != 1) return false;
    int64_t offset = static_cast<int64_t>(index) - a->bounds[0].lower_bound;
    if (offset < 0 || offset >= a->bounds[0].elements) return false;
    *at = static_cast<char*>(a->data) + offset * a->element_bytes;
    return true;
}

}  // namespace

extern "C" {

BSTR zalcom_bstr_alloc(const char16_t* units, uint32_t length) {
    // Keeps length * 2 and the block size inside 32 bits.
    if (length > 0x3FFFFFF0u) return nullptr;
    // Room for the 4-byte byte count and length + 1 units; length 5 gives 4 + 12 = 16 bytes, with
    // 10 stored as the count.
    auto* block = static_cast<char*>(block_alloc(4 + (size_t(length) + 1) * 2));
    if (!block) return nullptr;
    uint32_t bytes = length * 2;
    std::memcpy(block, &bytes, 4);
    auto* text = reinterpret_cast<char16_t*>(block + 4);
    // A null source or zero length leaves the units uncopied, so only the count is written.
    if (units && length) std::memcpy(text, units, size_t(length) * 2);
    return text;
}

void zalcom_bstr_free(BSTR text) {
    // The block starts 4 bytes before the pointer, at the byte count.
    if (text) block_free(reinterpret_cast<char*>(text) - 4);
}

uint32_t zalcom_bstr_length(BSTR text) {
    if (!text) return 0;
    uint32_t bytes;
    // Reads the stored byte count, so the length does not depend on any terminating unit.
    std::memcpy(&bytes, reinterpret_cast<char*>(text) - 4, 4);
    return bytes / 2;
}

// A request for zero bytes is raised to 1, so it still yields a counted block.
void* zalcom_task_alloc(size_t bytes) { return block_alloc(bytes ? bytes : 1); }
void zalcom_task_free(void* block) { block_free(block); }

void zalcom_variant_init(VARIANT* v) {
    if (v) std::memset(v, 0, sizeof(VARIANT));
}

HRESULT zalcom_variant_clear(VARIANT* v) {
    if (!v) return E_INVALIDARG;
    // A by-reference VARIANT owns nothing it points to; it is only emptied.
    if (!(v->vt & VT_BYREF)) {
        if (v->vt & VT_ARRAY) {
            zalcom_safearray_destroy(v->parray);
        } else {
            switch (v->vt) {
            case VT_BSTR: zalcom_bstr_free(v->bstrVal); break;
            case VT_DISPATCH:
            case VT_UNKNOWN:
                if (v->punkVal) v->punkVal->Release();
                break;
            default: break;
            }
        }
    }
    // Every non-null VARIANT leaves empty (all bytes zero), whatever its type.
    std::memset(v, 0, sizeof(VARIANT));
    return S_OK;
}

HRESULT zalcom_variant_copy(VARIANT* to, const VARIANT* from) {
    if (!to || !from) return E_INVALIDARG;
    // Copying a VARIANT onto itself must not clear the source first.
    if (to == from) return S_OK;
    // The target is cleared before anything can fail, so on E_OUTOFMEMORY it is left empty.
    zalcom_variant_clear(to);
    VARIANT copy = *from;
    if (!(from->vt & VT_BYREF)) {
        if (from->vt & VT_ARRAY) {
            SAFEARRAY* a = from->parray;
            // The shallow copy must not share the source array: it gets a new array or stays null.
            copy.parray = nullptr;
            if (a) {
                VARTYPE vt = zalcom_safearray_vartype(a);
                // The new array has the same element type, lower bound and count; each element
                // goes through zalcom_safearray_put, which duplicates texts, adds interface
                // references and copies VARIANTs.
                SAFEARRAY* b = zalcom_safearray_create(vt, a->bounds[0].lower_bound, a->bounds[0].elements);
                if (!b) return E_OUTOFMEMORY;
                for (uint32_t i = 0; i < a->bounds[0].elements; ++i) {
                    char* at = static_cast<char*>(a->data) + size_t(i) * a->element_bytes;
                    zalcom_safearray_put(b, a->bounds[0].lower_bound + int32_t(i), at);
                }
                copy.parray = b;
            }
        } else if (from->vt == VT_BSTR && from->bstrVal) {
            // The text is duplicated, so each VARIANT owns and frees its own BSTR.
            copy.bstrVal = zalcom_bstr_alloc(from->bstrVal, zalcom_bstr_length(from->bstrVal));
            if (!copy.bstrVal) return E_OUTOFMEMORY;
        } else if ((from->vt == VT_DISPATCH || from->vt == VT_UNKNOWN) && from->punkVal) {
            // Sharing an interface pointer takes one more reference, matched by the Release in
            // zalcom_variant_clear.
            from->punkVal->AddRef();
        }
    }
    *to = copy;
    return S_OK;
}

SAFEARRAY* zalcom_safearray_create(VARTYPE vt, int32_t lower_bound, uint32_t count) {
    size_t bytes = element_bytes(vt);
    // Unsupported element types (size 0) and counts above 2^28 are refused.
    if (bytes == 0 || count > (1u << 28)) return nullptr;
    // The header block holds the 8-byte prefix and then the SAFEARRAY; the pointer returned points
    // past the prefix.
    auto* block = static_cast<char*>(block_alloc(kArrayPrefix + sizeof(SAFEARRAY)));
    if (!block) return nullptr;
    // The element type sits in the 4 bytes just before the SAFEARRAY, where
    // zalcom_safearray_vartype reads it.
    std::memcpy(block + kArrayPrefix - 4, &vt, sizeof(vt));
    auto* a = reinterpret_cast<SAFEARRAY*>(block + kArrayPrefix);
    a->dims = 1;
    a->features = FADF_HAVEVARTYPE;
    if (vt == VT_BSTR) a->features |= FADF_BSTR;
    if (vt == VT_VARIANT) a->features |= FADF_VARIANT;
    if (vt == VT_DISPATCH) a->features |= FADF_DISPATCH;
    if (vt == VT_UNKNOWN) a->features |= FADF_UNKNOWN;
    a->element_bytes = static_cast<ULONG>(bytes);
    a->bounds[0].elements = count;
    a->bounds[0].lower_bound = lower_bound;
    // An empty array still gets room for one element, so data is never null.
    a->data = block_alloc(bytes * (count ? count : 1));
    // If the data block fails, the header is freed too, so nothing leaks.
    if (!a->data) {
        block_free(block);
        return nullptr;
    }
    return a;
}

VARTYPE zalcom_safearray_vartype(const SAFEARRAY* a) {
    if (!a) return VT_EMPTY;
    VARTYPE vt;
    std::memcpy(&vt, reinterpret_cast<const char*>(a) - 4, sizeof(vt));
    return vt;
}

HRESULT zalcom_safearray_destroy(SAFEARRAY* a) {
    if (!a) return S_OK;
    // A locked array is refused and nothing is freed.
    if (a->locks) return static_cast<HRESULT>(0x8002000D);   // the array is locked
    VARTYPE vt = zalcom_safearray_vartype(a);
    char* data = static_cast<char*>(a->data);
    // Each element's owned content is freed by type before the data and header blocks go.
    for (uint32_t i = 0; i < a->bounds[0].elements; ++i) {
        char* at = data + size_t(i) * a->element_bytes;
        if (vt == VT_BSTR) {
            BSTR s;
            std::memcpy(&s, at, sizeof(s));
            zalcom_bstr_free(s);
        } else if (vt == VT_DISPATCH || vt == VT_UNKNOWN) {
            IUnknown* u;
            std::memcpy(&u, at, sizeof(u));
            if (u) u->Release();
        } else if (vt == VT_VARIANT) {
            zalcom_variant_clear(reinterpret_cast<VARIANT*>(at));
        }
    }
    block_free(data);
    // The header block began kArrayPrefix bytes before the SAFEARRAY.
    block_free(reinterpret_cast<char*>(a) - kArrayPrefix);
    return S_OK;
}

HRESULT zalcom_safearray_get(SAFEARRAY* a, int32_t index, void* out) {
    char* at;
    if (!out) return E_INVALIDARG;
    // Out-of-range indexes, null arrays and arrays of more than one dimension all yield
    // DISP_E_BADINDEX.
    if (!element_at(a, index, &at)) return DISP_E_BADINDEX;
    VARTYPE vt = zalcom_safearray_vartype(a);
    if (vt == VT_BSTR) {
        BSTR s;
        std::memcpy(&s, at, sizeof(s));
        // The caller receives its own copy of the text and must free it; a null element stays
        // null.
        BSTR copy = s ? zalcom_bstr_alloc(s, zalcom_bstr_length(s)) : nullptr;
        std::memcpy(out, &copy, sizeof(copy));
    } else if (vt == VT_VARIANT) {
        auto* v = static_cast<VARIANT*>(out);
        // Output is emptied first, so the copy's clearing of the target never frees what the
        // caller left there.
        zalcom_variant_init(v);
        return zalcom_variant_copy(v, reinterpret_cast<VARIANT*>(at));
    } else {
        std::memcpy(out, at, a->element_bytes);
        // Plain values are copied byte for byte; interfaces also gain a reference the caller then
        // owns.
        if (vt == VT_DISPATCH || vt == VT_UNKNOWN) {
            IUnknown* u;
            std::memcpy(&u, at, sizeof(u));
            if (u) u->AddRef();
        }
    }
    return S_OK;
}

HRESULT zalcom_safearray_put(SAFEARRAY* a, int32_t index, const void* value) {
    char* at;
    if (!value) return E_INVALIDARG;
    if (!element_at(a, index, &at)) return DISP_E_BADINDEX;
    VARTYPE vt = zalcom_safearray_vartype(a);
    if (vt == VT_BSTR) {
        BSTR old, s;
        std::memcpy(&old, at, sizeof(old));
        std::memcpy(&s, value, sizeof(s));
        // The new text is copied before the old one is freed, so storing an element's own text
        // back into it still works.
        BSTR copy = s ? zalcom_bstr_alloc(s, zalcom_bstr_length(s)) : nullptr;
        zalcom_bstr_free(old);
        std::memcpy(at, &copy, sizeof(copy));
    } else if (vt == VT_VARIANT) {
        return zalcom_variant_copy(reinterpret_cast<VARIANT*>(at), static_cast<const VARIANT*>(value));
    } else if (vt == VT_DISPATCH || vt == VT_UNKNOWN) {
        IUnknown *old, *u;
        std::memcpy(&old, at, sizeof(old));
        std::memcpy(&u, value, sizeof(u));
        // The new reference is added before the old one is released, so putting the same interface
        // again cannot release its last reference.
        if (u) u->AddRef();
        if (old) old->Release();
        std::memcpy(at, &u, sizeof(u));
    } else {
        std::memcpy(at, value, a->element_bytes);
    }
    return S_OK;
}

// The results are turned into 1 and 0 for C callers.
int zalcom_register_class(const char* clsid, const char* progid, const char* server_path, int is_control) {
    return zal::com::register_class(clsid, progid, server_path, is_control != 0) ? 1 : 0;
}

int zalcom_unregister_class(const char* clsid, const char* progid) {
    return zal::com::unregister_class(clsid, progid) ? 1 : 0;
}

// The count of helper blocks not yet freed, for a test to check at the end.
long zalcom_live_blocks() { return g_live_blocks.load(); }

}  // extern "C"
