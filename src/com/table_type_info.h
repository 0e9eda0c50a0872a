// ITypeLib and ITypeInfo served from a LibraryTable. Header-only: the
// runtime (type-library files) and every server library use it.
#pragma once
#include <atomic>
#include <memory>

#include "com/com_support.h"
#include "com/type_tables.h"
#include "com/unknown_impl.h"

namespace zal::com {

// Only ASCII A to Z are folded to lower case; every other code unit must match exactly, and
// different lengths fail at once. Example: "Add" and "aDD" match, but accented letters that differ
// only in case do not.
inline bool same_name_nocase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char16_t(x + 32);
        if (y >= 'A' && y <= 'Z') y = char16_t(y + 32);
        if (x != y) return false;
    }
    return true;
}

class TableTypeLib;

// Reads one entry of the owning library's table by index on every call. Each description it hands
// out is a fresh heap block that the matching Release method frees.
class TableTypeInfo final : public UnknownImpl<ITypeInfo, 1, IID_ITypeInfo> {
public:
    TableTypeInfo(TableTypeLib* lib, uint32_t index);
    ~TableTypeInfo() override;

    // The caller frees the result with ReleaseTypeAttr. The member counts are narrowed to 16 bits.
    HRESULT GetTypeAttr(TYPEATTR** out) override {
        if (!out) return E_INVALIDARG;
        const TypeTable& t = type();
        auto* a = new TYPEATTR{};
        a->guid = t.guid;
        a->constructor = a->destructor = -1;
        a->typekind = t.kind;
        a->cFuncs = static_cast<uint16_t>(t.funcs.size());
        a->cVars = static_cast<uint16_t>(t.vars.size());
        a->cImplTypes = static_cast<uint16_t>(t.impls.size());
        a->vtable_bytes = 7 * sizeof(void*);
        a->alignment = 8;
        a->type_flags = t.type_flags;
        a->major = 1;
        // VT_TYPEMASK strips the modifier bits, so an alias of VT_ARRAY|VT_I4 reports VT_I4. Only
        // a user-defined alias gets a hreftype.
        if (t.kind == TKIND_ALIAS) {
            a->alias.vt = static_cast<VARTYPE>(t.alias.vt & VT_TYPEMASK);
            if (a->alias.vt == VT_USERDEFINED) a->alias.hreftype = static_cast<HREFTYPE>(t.alias.user_type);
        }
        *out = a;
        return S_OK;
    }
    HRESULT GetTypeComp(ITypeComp** out) override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    // The FUNCDESC lives inside a FuncHolder, so its parameter array and TYPEDESC chains are freed
    // together with it by ReleaseFuncDesc. Every function is reported as a dispatch member with
    // stdcall convention.
    HRESULT GetFuncDesc(uint32_t index, FUNCDESC** out) override {
        if (!out) return E_INVALIDARG;
        const TypeTable& t = type();
        if (index >= t.funcs.size()) return TYPE_E_ELEMENTNOTFOUND;
        const FuncTable& f = t.funcs[index];
        auto* h = new FuncHolder{};
        h->desc.memid = f.id;
        h->desc.funckind = FUNC_DISPATCH;
        h->desc.invkind = f.kind;
        h->desc.callconv = CC_STDCALL;
        h->desc.cParams = static_cast<int16_t>(f.params.size());
        h->desc.cParamsOpt = f.optional_count;
        h->params.resize(f.params.size());
        // This sizes the vector for about two chain levels per type. Each TYPEDESC is a separate
        // heap object, so the lptdesc pointers stay valid even if the vector grows.
        h->chains.reserve(f.params.size() * 2 + 2);
        for (size_t i = 0; i < f.params.size(); ++i) {
            fill_type(h->chains, h->params[i].tdesc, f.params[i].type);
            h->params[i].paramdesc.flags = f.params[i].flags;
        }
        // A function without parameters gets a null array rather than a pointer to an empty
        // vector.
        h->desc.params = h->params.empty() ? nullptr : h->params.data();
        fill_type(h->chains, h->desc.result.tdesc, f.result);
        *out = &h->desc;
        return S_OK;
    }
    // Only VAR_CONST members get a value, stored as VT_I4 inside the holder so that desc.value
    // stays valid until ReleaseVarDesc.
    HRESULT GetVarDesc(uint32_t index, VARDESC** out) override {
        if (!out) return E_INVALIDARG;
        const TypeTable& t = type();
        if (index >= t.vars.size()) return TYPE_E_ELEMENTNOTFOUND;
        const VarTable& v = t.vars[index];
        auto* h = new VarHolder{};
        h->desc.memid = v.id;
        h->desc.varkind = v.kind;
        fill_type(h->chains, h->desc.elem.tdesc, v.type);
        if (v.kind == VAR_CONST) {
            h->value.vt = VT_I4;
            h->value.lVal = v.value;
            h->desc.value = &h->value;
        }
        *out = &h->desc;
        return S_OK;
    }
    // Functions are searched before variables and the first id match wins. A function yields its
    // own name and then its parameter names in order, up to max. Example: Add(a, b) with max 2
    // gives "Add" and "a", count 2. With max 0 the count stays 0 but the result is still S_OK.
    HRESULT GetNames(MEMBERID id, BSTR* names, uint32_t max, uint32_t* count) override {
        if (!names || !count) return E_INVALIDARG;
        *count = 0;
        const TypeTable& t = type();
        for (const FuncTable& f : t.funcs)
            if (f.id == id) {
                if (max > 0) names[(*count)++] = bstr_from(f.name);
                for (const ParamTable& p : f.params)
                    if (*count < max) names[(*count)++] = bstr_from(p.name);
                return S_OK;
            }
        for (const VarTable& v : t.vars)
            if (v.id == id) {
                if (max > 0) names[(*count)++] = bstr_from(v.name);
                return S_OK;
            }
        return TYPE_E_ELEMENTNOTFOUND;
    }
    // The HREFTYPE is simply the library type index, which GetRefTypeInfo passes straight back to
    // the library's GetTypeInfo.
    HRESULT GetRefTypeOfImplType(uint32_t index, HREFTYPE* out) override {
        if (!out) return E_INVALIDARG;
        const TypeTable& t = type();
        if (index >= t.impls.size()) return TYPE_E_ELEMENTNOTFOUND;
        *out = static_cast<HREFTYPE>(t.impls[index].type_index);
        return S_OK;
    }
    HRESULT GetImplTypeFlags(uint32_t index, int32_t* flags) override {
        if (!flags) return E_INVALIDARG;
        const TypeTable& t = type();
        if (index >= t.impls.size()) return TYPE_E_ELEMENTNOTFOUND;
        *flags = t.impls[index].flags;
        return S_OK;
    }
    // Only names[0] is resolved; parameter names in later entries are ignored, and ids past the
    // first are left unwritten. A property getter and setter sharing a name resolve to whichever
    // comes first in funcs.
    HRESULT GetIDsOfNames(char16_t** names, uint32_t count, MEMBERID* ids) override {
        if (!names || !ids || count == 0 || !names[0]) return E_INVALIDARG;
        std::u16string_view wanted(names[0]);
        for (const FuncTable& f : type().funcs)
            if (same_name_nocase(f.name, wanted)) {
                ids[0] = f.id;
                return S_OK;
            }
        for (const VarTable& v : type().vars)
            if (same_name_nocase(v.name, wanted)) {
                ids[0] = v.id;
                return S_OK;
            }
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT Invoke(void*, MEMBERID, uint16_t, DISPPARAMS*, VARIANT*, EXCEPINFO*, uint32_t*) override {
        return E_NOTIMPL;
    }
    // An id of -1 names the type itself. Otherwise the first function, then the first variable,
    // with that id supplies the name; the !ok guards keep the first match.
    HRESULT GetDocumentation(MEMBERID id, BSTR* name, BSTR* doc, uint32_t* help_context, BSTR* help_file) override {
        const TypeTable& t = type();
        std::u16string_view found;
        bool ok = id == -1;
        if (ok) found = t.name;
        for (const FuncTable& f : t.funcs)
            if (!ok && f.id == id) ok = true, found = f.name;
        for (const VarTable& v : t.vars)
            if (!ok && v.id == id) ok = true, found = v.name;
        if (!ok) return TYPE_E_ELEMENTNOTFOUND;
        if (name) *name = bstr_from(found);
        // Members never get documentation text, and an empty type doc becomes a null BSTR.
        if (doc) *doc = id == -1 && !t.doc.empty() ? bstr_from(t.doc) : nullptr;
        if (help_context) *help_context = 0;
        if (help_file) *help_file = nullptr;
        return S_OK;
    }
    HRESULT GetDllEntry(MEMBERID, INVOKEKIND, BSTR*, BSTR*, uint16_t*) override { return E_NOTIMPL; }
    HRESULT GetRefTypeInfo(HREFTYPE ref, ITypeInfo** out) override;
    HRESULT AddressOfMember(MEMBERID, INVOKEKIND, void**) override { return E_NOTIMPL; }
    HRESULT CreateInstance(IUnknown*, const IID&, void**) override { return E_NOTIMPL; }
    // This reports success with no text rather than E_NOTIMPL.
    HRESULT GetMops(MEMBERID, BSTR* out) override {
        if (out) *out = nullptr;
        return S_OK;
    }
    HRESULT GetContainingTypeLib(ITypeLib** lib, uint32_t* index) override;
    void ReleaseTypeAttr(TYPEATTR* attr) override { delete attr; }
    // The pointer must come from GetFuncDesc of this class, because it is deleted as the
    // FuncHolder it sits at the start of.
    void ReleaseFuncDesc(FUNCDESC* desc) override { delete reinterpret_cast<FuncHolder*>(desc); }
    void ReleaseVarDesc(VARDESC* desc) override { delete reinterpret_cast<VarHolder*>(desc); }

private:
    // Keeps every block that the FUNCDESC points into alive exactly as long as the description
    // itself.
    struct FuncHolder {
        FUNCDESC desc;   // first: the description's address is the holder's
        std::vector<ELEMDESC> params;
        std::vector<std::unique_ptr<TYPEDESC>> chains;
    };
    struct VarHolder {
        VARDESC desc;
        // desc.value points here for constants, so this member must live in the same allocation as
        // desc.
        VARIANT value;
        std::vector<std::unique_ptr<TYPEDESC>> chains;
    };
    // Turns the flag bits of a TypeRef into a TYPEDESC chain, checking BYREF before ARRAY, and
    // each level adds one owned node to chains. Example: VT_BYREF|VT_ARRAY|VT_I4 becomes VT_PTR to
    // VT_SAFEARRAY to VT_I4, using two nodes.
    static void fill_type(std::vector<std::unique_ptr<TYPEDESC>>& chains, TYPEDESC& d, TypeRef r) {
        if (r.vt & VT_BYREF) {
            chains.push_back(std::make_unique<TYPEDESC>());
            d.vt = VT_PTR;
            d.lptdesc = chains.back().get();
            fill_type(chains, *d.lptdesc, TypeRef{static_cast<VARTYPE>(r.vt & ~VT_BYREF), r.user_type});
        } else if (r.vt & VT_ARRAY) {
            chains.push_back(std::make_unique<TYPEDESC>());
            d.vt = VT_SAFEARRAY;
            d.lptdesc = chains.back().get();
            fill_type(chains, *d.lptdesc, TypeRef{static_cast<VARTYPE>(r.vt & ~VT_ARRAY), r.user_type});
        } else {
            d.vt = r.vt;
            if (r.vt == VT_USERDEFINED) d.hreftype = static_cast<HREFTYPE>(r.user_type);
        }
    }
    // The index is not checked here. GetTypeInfo checks it against the table before constructing
    // an instance.
    const TypeTable& type() const;

    // Referenced from the constructor until the destructor, so the library and its table outlive
    // this object.
    TableTypeLib* lib_;
    uint32_t index_;
};

// Serves a shared, read-only LibraryTable. Each successful GetTypeInfo call builds a new
// TableTypeInfo whose count starts at 1 and belongs to the caller, so two calls for the same index
// return distinct objects.
class TableTypeLib final : public UnknownImpl<ITypeLib, 1, IID_ITypeLib> {
public:
    explicit TableTypeLib(std::shared_ptr<const LibraryTable> table) : table_(std::move(table)) {}
    const LibraryTable& table() const { return *table_; }

    uint32_t GetTypeInfoCount() override { return static_cast<uint32_t>(table_->types.size()); }
    HRESULT GetTypeInfo(uint32_t index, ITypeInfo** out) override {
        if (!out) return E_INVALIDARG;
        *out = nullptr;
        if (index >= table_->types.size()) return TYPE_E_ELEMENTNOTFOUND;
        *out = new TableTypeInfo(this, index);
        return S_OK;
    }
    HRESULT GetTypeInfoType(uint32_t index, TYPEKIND* kind) override {
        if (!kind) return E_INVALIDARG;
        if (index >= table_->types.size()) return TYPE_E_ELEMENTNOTFOUND;
        *kind = table_->types[index].kind;
        return S_OK;
    }
    // A linear scan in which the first type with an equal GUID wins; out stays null when no type
    // matches.
    HRESULT GetTypeInfoOfGuid(const GUID& guid, ITypeInfo** out) override {
        if (!out) return E_INVALIDARG;
        *out = nullptr;
        for (uint32_t i = 0; i < table_->types.size(); ++i)
            if (table_->types[i].guid == guid) return GetTypeInfo(i, out);
        return TYPE_E_ELEMENTNOTFOUND;
    }
    // The caller frees the result with ReleaseTLibAttr; syskind is always reported as 64-bit.
    HRESULT GetLibAttr(TLIBATTR** out) override {
        if (!out) return E_INVALIDARG;
        auto* a = new TLIBATTR{};
        a->guid = table_->guid;
        a->lcid = table_->lcid;
        a->syskind = SYS_WIN64;
        a->major = table_->major;
        a->minor = table_->minor;
        *out = a;
        return S_OK;
    }
    HRESULT GetTypeComp(ITypeComp** out) override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    // Index -1 selects the library itself, and 0 up to the type count selects a type. Empty
    // documentation is returned as a null BSTR.
    HRESULT GetDocumentation(int32_t index, BSTR* name, BSTR* doc, uint32_t* help_context, BSTR* help_file) override {
        const std::u16string* n;
        const std::u16string* d;
        if (index == -1) {
            n = &table_->name;
            d = &table_->doc;
        } else if (index >= 0 && size_t(index) < table_->types.size()) {
            n = &table_->types[size_t(index)].name;
            d = &table_->types[size_t(index)].doc;
        } else {
            return TYPE_E_ELEMENTNOTFOUND;
        }
        if (name) *name = bstr_from(*n);
        if (doc) *doc = d->empty() ? nullptr : bstr_from(*d);
        if (help_context) *help_context = 0;
        if (help_file) *help_file = nullptr;
        return S_OK;
    }
    // Only type names are compared, not member names, and the name buffer is not rewritten to the
    // stored spelling. The hash argument is ignored.
    HRESULT IsName(char16_t* name, ULONG, int32_t* found) override {
        if (!name || !found) return E_INVALIDARG;
        *found = 0;
        for (const TypeTable& t : table_->types)
            if (same_name_nocase(t.name, name)) *found = 1;
        return S_OK;
    }
    HRESULT FindName(char16_t*, ULONG, ITypeInfo**, MEMBERID*, uint16_t* found) override {
        if (found) *found = 0;
        return E_NOTIMPL;
    }
    void ReleaseTLibAttr(TLIBATTR* attr) override { delete attr; }

private:
    std::shared_ptr<const LibraryTable> table_;
};

// This AddRef, paired with the Release in the destructor, keeps the library and its table alive
// while any TableTypeInfo from it exists.
inline TableTypeInfo::TableTypeInfo(TableTypeLib* lib, uint32_t index) : lib_(lib), index_(index) { lib_->AddRef(); }
inline TableTypeInfo::~TableTypeInfo() { lib_->Release(); }
inline const TypeTable& TableTypeInfo::type() const { return lib_->table().types[index_]; }
// An HREFTYPE is treated as a type index, so an out-of-range reference comes back as
// TYPE_E_ELEMENTNOTFOUND from GetTypeInfo.
inline HRESULT TableTypeInfo::GetRefTypeInfo(HREFTYPE ref, ITypeInfo** out) {
    if (!out) return E_INVALIDARG;
    return lib_->GetTypeInfo(ref, out);
}
// The AddRef comes before the pointer is handed out because the caller now owns that reference;
// index is optional.
inline HRESULT TableTypeInfo::GetContainingTypeLib(ITypeLib** lib, uint32_t* index) {
    if (!lib) return E_INVALIDARG;
    lib_->AddRef();
    *lib = lib_;
    if (index) *index = index_;
    return S_OK;
}

}  // namespace zal::com
