// The binary object model shared by the runtime and the servers it loads:
// scalar types, GUIDs, HRESULTs, VARIANT, BSTR, SAFEARRAY, EXCEPINFO and
// the dispatch-call records, laid out as the object model's binary
// standard fixes them for a 64-bit target.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zal::com {

using HRESULT = int32_t;
using ULONG = uint32_t;
using DISPID = int32_t;
using MEMBERID = int32_t;
using LCID = uint32_t;
using VARTYPE = uint16_t;
using VARIANT_BOOL = int16_t;
using DATE = double;
using BSTR = char16_t*;
using HREFTYPE = uint32_t;

// Sixteen bytes with no padding (4 + 2 + 2 + 8), so operator== can compare the raw bytes.
struct GUID {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
};
using IID = GUID;
using CLSID = GUID;
// Two GUIDs are equal only when all 16 bytes match.
inline bool operator==(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

// Result codes.
constexpr HRESULT S_OK = 0;
// S_FALSE is a success that is not S_OK; succeeded() accepts it.
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFF);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);
constexpr HRESULT E_HANDLE = static_cast<HRESULT>(0x80070006);
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154);
constexpr HRESULT CO_E_CLASSSTRING = static_cast<HRESULT>(0x800401F3);
constexpr HRESULT CO_E_DLLNOTFOUND = static_cast<HRESULT>(0x800401F8);
constexpr HRESULT CO_E_ERRORINDLL = static_cast<HRESULT>(0x800401F9);
constexpr HRESULT DISP_E_UNKNOWNINTERFACE = static_cast<HRESULT>(0x80020001);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = static_cast<HRESULT>(0x80020003);
constexpr HRESULT DISP_E_PARAMNOTFOUND = static_cast<HRESULT>(0x80020004);
constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005);
constexpr HRESULT DISP_E_UNKNOWNNAME = static_cast<HRESULT>(0x80020006);
constexpr HRESULT DISP_E_BADVARTYPE = static_cast<HRESULT>(0x80020008);
constexpr HRESULT DISP_E_EXCEPTION = static_cast<HRESULT>(0x80020009);
constexpr HRESULT DISP_E_OVERFLOW = static_cast<HRESULT>(0x8002000A);
constexpr HRESULT DISP_E_BADINDEX = static_cast<HRESULT>(0x8002000B);
constexpr HRESULT DISP_E_BADPARAMCOUNT = static_cast<HRESULT>(0x8002000E);
constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = static_cast<HRESULT>(0x8002000F);
constexpr HRESULT TYPE_E_ELEMENTNOTFOUND = static_cast<HRESULT>(0x8002802B);
constexpr HRESULT TYPE_E_CANTLOADLIBRARY = static_cast<HRESULT>(0x80029C4A);
constexpr HRESULT TYPE_E_INVDATAREAD = static_cast<HRESULT>(0x80028018);
constexpr HRESULT CONNECT_E_NOCONNECTION = static_cast<HRESULT>(0x80040200);
constexpr HRESULT CONNECT_E_CANNOTCONNECT = static_cast<HRESULT>(0x80040202);
constexpr HRESULT OLE_E_NOCONNECTION = static_cast<HRESULT>(0x80040004);
constexpr HRESULT OLECMDERR_E_NOTSUPPORTED = static_cast<HRESULT>(0x80040100);
constexpr HRESULT OLE_E_NOTRUNNING = static_cast<HRESULT>(0x80040005);
constexpr HRESULT OLE_E_INVALIDRECT = static_cast<HRESULT>(0x8004000D);
constexpr HRESULT MK_E_NOOBJECT = static_cast<HRESULT>(0x800401E5);
constexpr HRESULT INPLACE_E_NOTOOLSPACE = static_cast<HRESULT>(0x800401A1);

// Failure codes have the top bit set, which makes the 32-bit value negative.
inline bool failed(HRESULT hr) { return hr < 0; }
inline bool succeeded(HRESULT hr) { return hr >= 0; }

// VARIANT types.
enum : VARTYPE {
    // A base type comes from this list; VT_ARRAY and VT_BYREF are flags ORed onto it, and
    // VT_TYPEMASK strips them.
    VT_EMPTY = 0, VT_NULL = 1, VT_I2 = 2, VT_I4 = 3, VT_R4 = 4, VT_R8 = 5, VT_CY = 6, VT_DATE = 7,
    VT_BSTR = 8, VT_DISPATCH = 9, VT_ERROR = 10, VT_BOOL = 11, VT_VARIANT = 12, VT_UNKNOWN = 13,
    VT_DECIMAL = 14, VT_I1 = 16, VT_UI1 = 17, VT_UI2 = 18, VT_UI4 = 19, VT_I8 = 20, VT_UI8 = 21,
    VT_INT = 22, VT_UINT = 23, VT_VOID = 24, VT_HRESULT = 25, VT_PTR = 26, VT_SAFEARRAY = 27,
    VT_CARRAY = 28, VT_USERDEFINED = 29, VT_LPSTR = 30, VT_LPWSTR = 31,
    // VT_BYREF | VT_I4 is 0x4003: the VARIANT holds a pointer to an int32, read through plVal.
    VT_ARRAY = 0x2000, VT_BYREF = 0x4000, VT_TYPEMASK = 0x0FFF,
};
// VARIANT_TRUE is -1, all 16 bits set.
constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

struct IUnknown;
struct IDispatch;

struct CY {
    int64_t int64;
};

// The element count comes before the lower bound; the helpers index from lower_bound through
// lower_bound + elements - 1.
struct SAFEARRAYBOUND {
    ULONG elements;
    int32_t lower_bound;
};

// On a 64-bit target, dims, features, element_bytes and locks fill 12 bytes, then 4 bytes of
// padding, data at offset 16 and bounds at offset 24, so one bound makes 32 bytes. The helpers use
// only bounds[0].
struct SAFEARRAY {
    uint16_t dims;
    uint16_t features;
    // Size of one element in bytes; element offsets are index times this.
    ULONG element_bytes;
    // While nonzero, zalcom_safearray_destroy refuses to free the array.
    ULONG locks;
    void* data;
    SAFEARRAYBOUND bounds[1];
};
// Feature bits.
constexpr uint16_t FADF_BSTR = 0x100;
// The FADF_BSTR, FADF_UNKNOWN, FADF_DISPATCH and FADF_VARIANT bits mark element types whose
// elements own resources.
constexpr uint16_t FADF_UNKNOWN = 0x200;
constexpr uint16_t FADF_DISPATCH = 0x400;
constexpr uint16_t FADF_VARIANT = 0x800;
// Set on every array the helpers create, since they store the element type with the array.
constexpr uint16_t FADF_HAVEVARTYPE = 0x80;

// Eight bytes of type and reserved fields, then a 16-byte union, 24 bytes in all.
struct VARIANT {
    VARTYPE vt;
    uint16_t reserved1;
    uint16_t reserved2;
    uint16_t reserved3;
    // Which member is valid depends on vt; the pointer members serve VT_BYREF types, and rec, two
    // pointers, gives the union its 16 bytes.
    union {
        int64_t llVal;
        int32_t lVal;
        uint8_t bVal;
        int16_t iVal;
        float fltVal;
        double dblVal;
        VARIANT_BOOL boolVal;
        HRESULT scode;
        CY cyVal;
        DATE date;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        SAFEARRAY* parray;
        uint8_t* pbVal;
        int16_t* piVal;
        int32_t* plVal;
        int64_t* pllVal;
        float* pfltVal;
        double* pdblVal;
        VARIANT_BOOL* pboolVal;
        HRESULT* pscode;
        CY* pcyVal;
        DATE* pdate;
        BSTR* pbstrVal;
        IUnknown** ppunkVal;
        IDispatch** ppdispVal;
        SAFEARRAY** pparray;
        VARIANT* pvarVal;
        void* byref;
        struct {
            void* record;
            void* record_info;
        } rec;
    };
};
// Keeps the size at 24 bytes, matching the layout servers expect.
static_assert(sizeof(VARIANT) == 24);
using VARIANTARG = VARIANT;

// Arguments are stored in reverse, so the first argument is args[arg_count - 1].
struct DISPPARAMS {
    VARIANTARG* args;          // last argument first
    // Ids of the named arguments, named_arg_count of them.
    DISPID* named_arg_ids;
    uint32_t arg_count;
    uint32_t named_arg_count;
};

// The three BSTRs belong to the EXCEPINFO and are freed by whoever receives it.
struct EXCEPINFO {
    uint16_t code;
    uint16_t reserved;
    BSTR source;
    BSTR description;
    BSTR help_file;
    uint32_t help_context;
    void* reserved_ptr;
    // When set, a callback that fills in the remaining fields later.
    HRESULT (*deferred_fill_in)(EXCEPINFO*);
    HRESULT scode;
};

// Invoke flags.
constexpr uint16_t DISPATCH_METHOD = 1;
// The flags are separate bits, so one call can combine several of them; ControlSite::Invoke tests
// only the property-get bit.
constexpr uint16_t DISPATCH_PROPERTYGET = 2;
constexpr uint16_t DISPATCH_PROPERTYPUT = 4;
constexpr uint16_t DISPATCH_PROPERTYPUTREF = 8;
constexpr DISPID DISPID_VALUE = 0;
constexpr DISPID DISPID_UNKNOWN = -1;
// Named-argument id that marks the value in a property put.
constexpr DISPID DISPID_PROPERTYPUT = -3;

constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x800;

}  // namespace zal::com
