// The standard interfaces with their identifiers, in vtable order: a
// class of pure virtual functions without a virtual destructor has the
// object model's binary layout (the table pointer first, the entries in
// declaration order).
#pragma once
#include "com/com_types.h"

namespace zal::com {

// Builds a GUID at compile time, field by field; the eight trailing bytes go into data4 in
// argument order.
constexpr GUID make_guid(uint32_t a, uint16_t b, uint16_t c, uint8_t d0, uint8_t d1, uint8_t d2, uint8_t d3,
                         uint8_t d4, uint8_t d5, uint8_t d6, uint8_t d7) {
    return GUID{a, b, c, {d0, d1, d2, d3, d4, d5, d6, d7}};
}
// The identifiers of the base family {xxxxxxxx-0000-0000-C000-000000000046}.
constexpr GUID ole_guid(uint32_t a) { return make_guid(a, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46); }

// All fields zero, through value initialisation.
constexpr GUID GUID_NULL = {};
// Being constexpr, these can be compared at compile time and need no static initialisation order.
constexpr IID IID_IUnknown = ole_guid(0x00000000);
constexpr IID IID_IClassFactory = ole_guid(0x00000001);
constexpr IID IID_IDispatch = ole_guid(0x00020400);
constexpr IID IID_ITypeInfo = ole_guid(0x00020401);
constexpr IID IID_ITypeLib = ole_guid(0x00020402);
constexpr IID IID_IEnumVARIANT = ole_guid(0x00020404);
// These seven share data2, data3 and data4 and step data1 by one, from ...283 to ...289.
constexpr IID IID_IProvideClassInfo = make_guid(0xB196B283, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07);
constexpr IID IID_IConnectionPointContainer = make_guid(0xB196B284, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07);
constexpr IID IID_IEnumConnectionPoints = make_guid(0xB196B285, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07);
constexpr IID IID_IConnectionPoint = make_guid(0xB196B286, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07);
constexpr IID IID_IEnumConnections = make_guid(0xB196B287, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07);
constexpr IID IID_IOleControl = make_guid(0xB196B288, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07);
constexpr IID IID_IOleControlSite = make_guid(0xB196B289, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07);
constexpr IID IID_IViewObject = ole_guid(0x0000010D);
constexpr IID IID_IAdviseSink = ole_guid(0x0000010F);
constexpr IID IID_IOleObject = ole_guid(0x00000112);
constexpr IID IID_IOleInPlaceObject = ole_guid(0x00000113);
constexpr IID IID_IOleWindow = ole_guid(0x00000114);
constexpr IID IID_IOleInPlaceUIWindow = ole_guid(0x00000115);
constexpr IID IID_IOleInPlaceFrame = ole_guid(0x00000116);
constexpr IID IID_IOleInPlaceActiveObject = ole_guid(0x00000117);
constexpr IID IID_IOleClientSite = ole_guid(0x00000118);
constexpr IID IID_IOleInPlaceSite = ole_guid(0x00000119);
constexpr IID IID_IParseDisplayName = ole_guid(0x0000011A);
constexpr IID IID_IOleContainer = ole_guid(0x0000011B);
constexpr IID IID_IOleItemContainer = ole_guid(0x0000011C);
constexpr IID IID_IPersistStreamInit = make_guid(0x7FD52380, 0x4E07, 0x101B, 0xAE, 0x2D, 0x08, 0x00, 0x2B, 0x2E, 0xC7, 0x13);
constexpr IID IID_IOleInPlaceSiteEx = make_guid(0x9C2CAD80, 0x3424, 0x11CF, 0xB6, 0x70, 0x00, 0xAA, 0x00, 0x4C, 0xD6, 0xD8);
// These four share everything but data1; the last one skips from C7 to CB.
constexpr IID IID_IOleDocument = make_guid(0xB722BCC5, 0x4E68, 0x101B, 0xA2, 0xBC, 0x00, 0xAA, 0x00, 0x40, 0x47, 0x70);
constexpr IID IID_IOleDocumentView = make_guid(0xB722BCC6, 0x4E68, 0x101B, 0xA2, 0xBC, 0x00, 0xAA, 0x00, 0x40, 0x47, 0x70);
constexpr IID IID_IOleDocumentSite = make_guid(0xB722BCC7, 0x4E68, 0x101B, 0xA2, 0xBC, 0x00, 0xAA, 0x00, 0x40, 0x47, 0x70);
constexpr IID IID_IOleCommandTarget = make_guid(0xB722BCCB, 0x4E68, 0x101B, 0xA2, 0xBC, 0x00, 0xAA, 0x00, 0x40, 0x47, 0x70);

// Forward declarations let IDispatch and ITypeInfo take pointers to types defined further down.
struct ITypeInfo;
struct ITypeLib;

// The root of every interface here: as the first base, its three entries fill the first three
// slots of each derived vtable, so adding a virtual here would shift every other entry.
struct IUnknown {
    virtual HRESULT QueryInterface(const IID& iid, void** out) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
};

// Clears the pointer before the final release, so whatever the release
// runs cannot reach the object through it.
template <typename T>
void release(T*& p) {
    // A null pointer is skipped, so a second call on the same variable does nothing.
    if (p) {
        T* q = p;
        p = nullptr;
        q->Release();
    }
}

// CreateInstance takes an outer unknown for aggregation, null otherwise; LockServer's lock is a
// nonzero-or-zero flag.
struct IClassFactory : IUnknown {
    virtual HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** out) = 0;
    virtual HRESULT LockServer(int32_t lock) = 0;
};

struct IDispatch : IUnknown {
    virtual HRESULT GetTypeInfoCount(uint32_t* count) = 0;
    virtual HRESULT GetTypeInfo(uint32_t index, LCID lcid, ITypeInfo** out) = 0;
    // Writes one DISPID into ids for each of the count names, in the same order.
    virtual HRESULT GetIDsOfNames(const IID& iid, char16_t** names, uint32_t count, LCID lcid, DISPID* ids) = 0;
    virtual HRESULT Invoke(DISPID id, const IID& iid, LCID lcid, uint16_t flags, DISPPARAMS* params,
                           VARIANT* result, EXCEPINFO* excep, uint32_t* arg_error) = 0;
};

// Type descriptions.
enum TYPEKIND : int32_t {
    // Enumerators count up from zero, so TKIND_MAX equals the number of kinds, 8, and is not a
    // kind itself.
    TKIND_ENUM = 0, TKIND_RECORD, TKIND_MODULE, TKIND_INTERFACE, TKIND_DISPATCH, TKIND_COCLASS,
    TKIND_ALIAS, TKIND_UNION, TKIND_MAX
};
enum FUNCKIND : int32_t { FUNC_VIRTUAL = 0, FUNC_PUREVIRTUAL, FUNC_NONVIRTUAL, FUNC_STATIC, FUNC_DISPATCH };
// Powers of two, so kinds can be combined and tested with a bit mask.
enum INVOKEKIND : int32_t { INVOKE_FUNC = 1, INVOKE_PROPERTYGET = 2, INVOKE_PROPERTYPUT = 4, INVOKE_PROPERTYPUTREF = 8 };
// Explicit values with gaps: the numbers must match the standard's and do not form a sequence.
enum CALLCONV : int32_t { CC_FASTCALL = 0, CC_CDECL = 1, CC_STDCALL = 4 };
enum VARKIND : int32_t { VAR_PERINSTANCE = 0, VAR_STATIC, VAR_CONST, VAR_DISPATCH };
enum SYSKIND : int32_t { SYS_WIN16 = 0, SYS_WIN32, SYS_MAC, SYS_WIN64 };
// Flag bits, tested with a bitwise and; one implementation can carry several.
constexpr int32_t IMPLTYPEFLAG_FDEFAULT = 1;
constexpr int32_t IMPLTYPEFLAG_FSOURCE = 2;
// Parameter flags combine by bitwise or, so a parameter can be both out and the return value.
constexpr uint16_t PARAMFLAG_FIN = 1;
constexpr uint16_t PARAMFLAG_FOUT = 2;
constexpr uint16_t PARAMFLAG_FRETVAL = 8;
constexpr uint16_t PARAMFLAG_FOPT = 16;

struct ARRAYDESC;
// Which union member is meaningful depends on vt: a pointer to a nested description, an array
// description, or a reference handle.
struct TYPEDESC {
    union {
        TYPEDESC* lptdesc;
        ARRAYDESC* lpadesc;
        HREFTYPE hreftype;
    };
    VARTYPE vt;
};
struct ARRAYDESC {
    TYPEDESC tdescElem;
    uint16_t cDims;
    // Declared with one element; cDims gives how many bounds the descriptor actually carries.
    SAFEARRAYBOUND rgbounds[1];
};
struct IDLDESC {
    uintptr_t reserved;
    uint16_t flags;
};
struct PARAMDESC {
    void* default_value;
    uint16_t flags;
};
struct ELEMDESC {
    TYPEDESC tdesc;
    // idldesc and paramdesc share storage; a parameter's description reads paramdesc.
    union {
        IDLDESC idldesc;
        PARAMDESC paramdesc;
    };
};
// Filled by GetTypeAttr and given back through ReleaseTypeAttr on the same ITypeInfo.
struct TYPEATTR {
    GUID guid;
    LCID lcid;
    uint32_t reserved;
    MEMBERID constructor;
    MEMBERID destructor;
    char16_t* schema;
    ULONG instance_bytes;
    TYPEKIND typekind;
    // These counts bound the indices that GetFuncDesc, GetVarDesc and GetRefTypeOfImplType accept:
    // valid indices run from zero to count minus one.
    uint16_t cFuncs;
    uint16_t cVars;
    uint16_t cImplTypes;
    uint16_t vtable_bytes;
    uint16_t alignment;
    uint16_t type_flags;
    uint16_t major;
    uint16_t minor;
    TYPEDESC alias;
    IDLDESC idl;
};
struct FUNCDESC {
    MEMBERID memid;
    HRESULT* scodes;
    // Points to cParams element descriptions; the last cParamsOpt of them are optional.
    ELEMDESC* params;
    FUNCKIND funckind;
    INVOKEKIND invkind;
    CALLCONV callconv;
    int16_t cParams;
    int16_t cParamsOpt;
    // Byte offset of the function's slot in the vtable, meaningful for virtual functions.
    int16_t vtable_offset;
    int16_t cScodes;
    ELEMDESC result;
    uint16_t flags;
};
struct VARDESC {
    MEMBERID memid;
    char16_t* schema;
    // instance_offset holds for per-instance fields, value for VAR_CONST entries.
    union {
        ULONG instance_offset;
        VARIANT* value;
    };
    ELEMDESC elem;
    uint16_t flags;
    VARKIND varkind;
};
struct TLIBATTR {
    GUID guid;
    LCID lcid;
    SYSKIND syskind;
    uint16_t major;
    uint16_t minor;
    uint16_t flags;
};

// Declares nothing beyond IUnknown, so only its first three slots can be called through this type.
struct ITypeComp : IUnknown {};

struct ITypeInfo : IUnknown {
    virtual HRESULT GetTypeAttr(TYPEATTR** out) = 0;
    virtual HRESULT GetTypeComp(ITypeComp** out) = 0;
    virtual HRESULT GetFuncDesc(uint32_t index, FUNCDESC** out) = 0;
    virtual HRESULT GetVarDesc(uint32_t index, VARDESC** out) = 0;
    // GetNames fills at most max names and reports how many through count.
    virtual HRESULT GetNames(MEMBERID id, BSTR* names, uint32_t max, uint32_t* count) = 0;
    virtual HRESULT GetRefTypeOfImplType(uint32_t index, HREFTYPE* out) = 0;
    virtual HRESULT GetImplTypeFlags(uint32_t index, int32_t* flags) = 0;
    virtual HRESULT GetIDsOfNames(char16_t** names, uint32_t count, MEMBERID* ids) = 0;
    virtual HRESULT Invoke(void* instance, MEMBERID id, uint16_t flags, DISPPARAMS* params, VARIANT* result,
                           EXCEPINFO* excep, uint32_t* arg_error) = 0;
    virtual HRESULT GetDocumentation(MEMBERID id, BSTR* name, BSTR* doc, uint32_t* help_context, BSTR* help_file) = 0;
    virtual HRESULT GetDllEntry(MEMBERID id, INVOKEKIND kind, BSTR* dll, BSTR* name, uint16_t* ordinal) = 0;
    virtual HRESULT GetRefTypeInfo(HREFTYPE ref, ITypeInfo** out) = 0;
    virtual HRESULT AddressOfMember(MEMBERID id, INVOKEKIND kind, void** out) = 0;
    virtual HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** out) = 0;
    virtual HRESULT GetMops(MEMBERID id, BSTR* out) = 0;
    virtual HRESULT GetContainingTypeLib(ITypeLib** lib, uint32_t* index) = 0;
    // Each descriptor a Get call returned must come back through its matching Release entry here,
    // not through a general free.
    virtual void ReleaseTypeAttr(TYPEATTR* attr) = 0;
    virtual void ReleaseFuncDesc(FUNCDESC* desc) = 0;
    virtual void ReleaseVarDesc(VARDESC* desc) = 0;
};

struct ITypeLib : IUnknown {
    // Returns the count itself, unlike the other entries, which report status as an HRESULT.
    virtual uint32_t GetTypeInfoCount() = 0;
    virtual HRESULT GetTypeInfo(uint32_t index, ITypeInfo** out) = 0;
    virtual HRESULT GetTypeInfoType(uint32_t index, TYPEKIND* kind) = 0;
    virtual HRESULT GetTypeInfoOfGuid(const GUID& guid, ITypeInfo** out) = 0;
    virtual HRESULT GetLibAttr(TLIBATTR** out) = 0;
    virtual HRESULT GetTypeComp(ITypeComp** out) = 0;
    virtual HRESULT GetDocumentation(int32_t index, BSTR* name, BSTR* doc, uint32_t* help_context, BSTR* help_file) = 0;
    virtual HRESULT IsName(char16_t* name, ULONG hash, int32_t* found) = 0;
    // found carries in the capacity of infos and ids and comes back with the number filled.
    virtual HRESULT FindName(char16_t* name, ULONG hash, ITypeInfo** infos, MEMBERID* ids, uint16_t* found) = 0;
    virtual void ReleaseTLibAttr(TLIBATTR* attr) = 0;
};

// Connection points.
struct IConnectionPointContainer;
struct CONNECTDATA {
    IUnknown* unk;
    // The value Advise returned for this sink, to be passed to Unadvise.
    uint32_t cookie;
};
struct IEnumConnections : IUnknown {
    // Writes up to count items to out and stores the number written in fetched.
    virtual HRESULT Next(ULONG count, CONNECTDATA* out, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumConnections** out) = 0;
};
struct IConnectionPoint : IUnknown {
    virtual HRESULT GetConnectionInterface(IID* out) = 0;
    virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer** out) = 0;
    // Hands back a cookie that identifies this sink's connection for a later Unadvise.
    virtual HRESULT Advise(IUnknown* sink, uint32_t* cookie) = 0;
    virtual HRESULT Unadvise(uint32_t cookie) = 0;
    virtual HRESULT EnumConnections(IEnumConnections** out) = 0;
};
struct IEnumConnectionPoints : IUnknown {
    virtual HRESULT Next(ULONG count, IConnectionPoint** out, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumConnectionPoints** out) = 0;
};
struct IConnectionPointContainer : IUnknown {
    virtual HRESULT EnumConnectionPoints(IEnumConnectionPoints** out) = 0;
    // Finds the point whose outgoing interface matches iid.
    virtual HRESULT FindConnectionPoint(const IID& iid, IConnectionPoint** out) = 0;
};

}  // namespace zal::com
