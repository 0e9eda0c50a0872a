// What the server libraries built with the runtime share: a dispatch
// object that serves its interface from a LibraryTable and calls one
// routine per member, a connection point for events, a class factory,
// and readers of VARIANT arguments. Objects live in the task allocator's
// memory (the low arena), so their addresses fit in 32 bits.
#pragma once
#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include "com/table_type_info.h"
#include "com/unknown_impl.h"

namespace zal::com::kit {

// Memory of objects handed to the runtime.
struct TaskMemory {
    // Class-level new and delete send every allocation of a derived object, including those made
    // by Clone and hand_out_factory, through the task allocator, and its matching free on delete.
    static void* operator new(size_t bytes) { return zalcom_task_alloc(bytes); }
    static void operator delete(void* p) { zalcom_task_free(p); }
};

inline const VARIANT& deref(const VARIANT& v) {
    // Unwraps one level of by-reference VARIANT; a null pointer leaves the outer variant, which
    // then matches none of the readers' types.
    return v.vt == (VT_BYREF | VT_VARIANT) && v.pvarVal ? *v.pvarVal : v;
}

inline bool is_missing(const VARIANT& v) {
    const VARIANT& d = deref(v);
    // Both an empty variant and the DISP_E_PARAMNOTFOUND error that stands for an omitted optional
    // argument count as missing; Call::omitted uses the latter.
    return d.vt == VT_EMPTY || (d.vt == VT_ERROR && d.scode == DISP_E_PARAMNOTFOUND);
}

inline double number_of(const VARIANT& v) {
    const VARIANT& d = deref(v);
    // Types not listed read as 0; VT_ERROR reads its scode through lVal, and the unsigned types
    // are reinterpreted so values above INT32_MAX stay positive.
    switch (d.vt) {
    case VT_I2: return d.iVal;
    case VT_I4: case VT_INT: case VT_ERROR: return d.lVal;
    case VT_UI4: case VT_UINT: return static_cast<uint32_t>(d.lVal);
    case VT_R4: return d.fltVal;
    case VT_R8: case VT_DATE: return d.dblVal;
    case VT_CY: case VT_I8: return static_cast<double>(d.llVal);
    case VT_BOOL: return d.boolVal ? 1 : 0;
    case VT_UI1: return d.bVal;
    case VT_BSTR: {
        std::string s;
        // Each UTF-16 unit is narrowed to one char before strtod, so " 12.5" reads 12.5 and text
        // with no leading number reads 0.
        for (char16_t c : bstr_view(d.bstrVal)) s += static_cast<char>(c);
        return std::strtod(s.c_str(), nullptr);
    }
    // By-reference numbers are read through their pointer, and give 0 when it is null.
    case VT_BYREF | VT_I2: return d.piVal ? *d.piVal : 0;
    case VT_BYREF | VT_I4: return d.plVal ? *d.plVal : 0;
    case VT_BYREF | VT_R8: return d.pdblVal ? *d.pdblVal : 0;
    default: return 0;
    }
}
inline int32_t int_of(const VARIANT& v) {
    double n = number_of(v);
    // Truncates toward zero; NaN, infinities and magnitudes of 2^31 or more give 0, so 3.9 gives 3
    // and 3e9 gives 0.
    return std::isfinite(n) && std::fabs(n) < 2147483648.0 ? static_cast<int32_t>(n) : 0;
}
inline std::u16string text_of(const VARIANT& v) {
    const VARIANT& d = deref(v);
    if (d.vt == VT_BSTR) return std::u16string(bstr_view(d.bstrVal));
    if (d.vt == (VT_BYREF | VT_BSTR) && d.pbstrVal) return std::u16string(bstr_view(*d.pbstrVal));
    // Any other type is read as a 32-bit integer and written in decimal, so 2.7 becomes "2".
    std::string s = std::to_string(int_of(d));
    return std::u16string(s.begin(), s.end());
}

inline void set_i4(VARIANT* r, int32_t n) {
    // A null result pointer is ignored; the old contents are cleared first so a previous string or
    // interface is released.
    if (!r) return;
    zalcom_variant_clear(r);
    r->vt = VT_I4;
    r->lVal = n;
}
inline void set_text(VARIANT* r, std::u16string_view s) {
    if (!r) return;
    zalcom_variant_clear(r);
    r->vt = VT_BSTR;
    // The new BSTR is owned by the variant.
    r->bstrVal = bstr_from(s);
}
inline void set_dispatch(VARIANT* r, IDispatch* d) {   // takes the caller's reference
    // With nowhere to store it, the reference is released so it does not leak.
    if (!r) {
        if (d) d->Release();
        return;
    }
    zalcom_variant_clear(r);
    r->vt = VT_DISPATCH;
    r->pdispVal = d;
}

// A fill-in routine that adds nothing, so callers that run deferred_fill_in always find a
// function.
inline HRESULT deferred_nothing(EXCEPINFO*) { return S_OK; }

// Fills the exception record of a failed call; the help file is set by the
// deferred fill-in routine, as servers may do.
inline HRESULT raise(EXCEPINFO* e, std::u16string_view source, std::u16string_view description, HRESULT scode) {
    // A null record still yields DISP_E_EXCEPTION; the real error travels in scode.
    if (e) {
        *e = EXCEPINFO{};
        e->source = bstr_from(source);
        e->description = bstr_from(description);
        e->scode = scode;
        e->deferred_fill_in = deferred_nothing;
    }
    return DISP_E_EXCEPTION;
}

// A member's arguments in declared order (the call passes them last
// first); absent ones read as omitted.
struct Call {
    VARIANT* given = nullptr;   // last first, as Invoke takes them
    size_t given_count = 0;
    VARIANT* result = nullptr;
    EXCEPINFO* excep = nullptr;
    VARIANT omitted{};
    // Preset to the missing-argument marker so that arg() past the end reads as missing through
    // is_missing.
    Call() { omitted.vt = VT_ERROR; omitted.scode = DISP_E_PARAMNOTFOUND; }
    size_t count() const { return given_count; }
    // Index 0 is the first declared argument: with three given, arg(0) is given[2] and arg(2) is
    // given[0].
    const VARIANT& arg(size_t i) const { return i < given_count ? given[given_count - 1 - i] : omitted; }
    // The writable slot for a by-reference argument, or null past the end.
    VARIANT* out(size_t i) const { return i < given_count ? &given[given_count - 1 - i] : nullptr; }
};

class DispatchObject : public UnknownImpl<IDispatch, 0, IID_IDispatch>, public TaskMemory {
public:
    // Each object counts itself in the caller's counter for as long as it exists; subclasses
    // supply call for the member that Invoke picks.
    DispatchObject(std::shared_ptr<const LibraryTable> lib, uint32_t type_index, std::atomic<long>& live)
        : lib_(std::move(lib)), type_index_(type_index), live_(live) {
        live_.fetch_add(1);
    }
    ~DispatchObject() override { live_.fetch_sub(1); }
    HRESULT GetTypeInfoCount(uint32_t* count) override {
        if (!count) return E_INVALIDARG;
        *count = 1;
        return S_OK;
    }
    HRESULT GetTypeInfo(uint32_t index, LCID, ITypeInfo** out) override {
        if (!out) return E_INVALIDARG;
        *out = nullptr;
        if (index != 0) return DISP_E_BADINDEX;
        // A TableTypeLib is built over the shared table on each request and released once it has
        // handed out the type info.
        auto* lib = new TableTypeLib(lib_);
        HRESULT hr = lib->GetTypeInfo(type_index_, out);
        lib->Release();
        return hr;
    }
    HRESULT GetIDsOfNames(const IID&, char16_t** names, uint32_t count, LCID, DISPID* ids) override {
        // Only the member name is resolved, case-insensitively; any parameter names get
        // DISPID_UNKNOWN and the answer is DISP_E_UNKNOWNNAME while ids[0] is still filled.
        if (!names || !ids || count == 0 || !names[0]) return E_INVALIDARG;
        for (const FuncTable& f : type().funcs)
            if (same_name_nocase(f.name, names[0])) {
                ids[0] = f.id;
                for (uint32_t i = 1; i < count; ++i) ids[i] = DISPID_UNKNOWN;
                return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
            }
        ids[0] = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT Invoke(DISPID id, const IID&, LCID, uint16_t flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* excep, uint32_t*) override {
        if (!params) return E_INVALIDARG;
        for (const FuncTable& f : type().funcs) {
            // The first entry with this id whose kind shares a bit with flags wins, so a get and a
            // put under one id are told apart by the invoke flags.
            if (f.id != id || !(f.kind & flags)) continue;
            // More than 256 arguments, or a count with no array, is refused before the member
            // runs.
            if (params->arg_count > 256 || (params->arg_count && !params->args)) return E_INVALIDARG;
            Call c;
            c.given = params->args;
            c.given_count = params->arg_count;
            c.result = result;
            c.excep = excep;
            // The result is initialised before the member runs, so it starts empty.
            if (result) zalcom_variant_init(result);
            return call(f, c);
        }
        return DISP_E_MEMBERNOTFOUND;
    }

protected:
    virtual HRESULT call(const FuncTable& member, Call& c) = 0;
    // The type's own interface id is answered with the dispatch interface.
    HRESULT query_other(const IID& iid, void** out) override {
        // The type's own interface id hands out this object as IDispatch; other ids go to
        // query_extra, which refuses them unless a subclass overrides it.
        if (iid == type().guid) {
            *out = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        return query_extra(iid, out);
    }
    virtual HRESULT query_extra(const IID&, void**) { return E_NOINTERFACE; }
    const TypeTable& type() const { return lib_->types[type_index_]; }
    const std::shared_ptr<const LibraryTable>& library() const { return lib_; }

private:
    std::shared_ptr<const LibraryTable> lib_;
    uint32_t type_index_;
    std::atomic<long>& live_;
};

// One outgoing interface: sinks are dispatch interfaces called by Invoke.
class ConnectionPoint final : public IConnectionPoint, public TaskMemory {
public:
    // owner_ gets no reference of its own here; the point's count is the container's.
    ConnectionPoint(IConnectionPointContainer* owner, const IID& iid) : owner_(owner), iid_(iid) {}
    HRESULT QueryInterface(const IID& iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (iid == IID_IUnknown || iid == IID_IConnectionPoint) {
            *out = static_cast<IConnectionPoint*>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    // Lives as long as its container: references go to the container.
    ULONG AddRef() override { return owner_->AddRef(); }
    ULONG Release() override { return owner_->Release(); }
    HRESULT GetConnectionInterface(IID* out) override {
        if (!out) return E_POINTER;
        *out = iid_;
        return S_OK;
    }
    HRESULT GetConnectionPointContainer(IConnectionPointContainer** out) override {
        if (!out) return E_POINTER;
        owner_->AddRef();
        *out = owner_;
        return S_OK;
    }
    HRESULT Advise(IUnknown* sink, uint32_t* cookie) override {
        if (!sink || !cookie) return E_POINTER;
        IDispatch* d = nullptr;
        // A sink is accepted for the point's own interface id or, failing that, as plain
        // IDispatch; the reference from the query is the one kept.
        if (failed(sink->QueryInterface(iid_, reinterpret_cast<void**>(&d))) || !d) {
            if (failed(sink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d))) || !d)
                return CONNECT_E_CANNOTCONNECT;
        }
        // Cookies count up from 1 and are not reused, so 0 never names a connection.
        sinks_.push_back({d, ++next_cookie_});
        *cookie = next_cookie_;
        return S_OK;
    }
    HRESULT Unadvise(uint32_t cookie) override {
        for (size_t i = 0; i < sinks_.size(); ++i)
            if (sinks_[i].cookie == cookie) {
                IDispatch* d = sinks_[i].sink;
                // The entry is erased before Release, so a sink whose release re-enters this point
                // finds the list already updated.
                sinks_.erase(sinks_.begin() + long(i));
                d->Release();
                return S_OK;
            }
        return CONNECT_E_NOCONNECTION;
    }
    HRESULT EnumConnections(IEnumConnections** out) override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    // Calls every sink; the args are given last first, as Invoke takes them.
    // The last sink's result is answered.
    HRESULT fire(DISPID id, VARIANT* args_last_first, uint32_t count) {
        HRESULT hr = S_OK;
        // Calls go over a copy of the list with an extra reference on each sink, so sinks may
        // advise or unadvise during a call without disturbing the loop.
        std::vector<Sink> now = sinks_;
        for (const Sink& s : now) s.sink->AddRef();
        for (const Sink& s : now) {
            DISPPARAMS p{args_last_first, nullptr, count, 0};
            // No result or exception record is asked for; with no sinks the answer stays S_OK.
            hr = s.sink->Invoke(id, GUID_NULL, 0, DISPATCH_METHOD, &p, nullptr, nullptr, nullptr);
        }
        for (const Sink& s : now) s.sink->Release();
        return hr;
    }
    void drop_all() {
        // Ends every connection at once; afterwards Unadvise with an old cookie answers
        // CONNECT_E_NOCONNECTION.
        for (const Sink& s : sinks_) s.sink->Release();
        sinks_.clear();
    }
    size_t connections() const { return sinks_.size(); }
    const IID& iid() const { return iid_; }

private:
    struct Sink {
        IDispatch* sink;
        uint32_t cookie;
    };
    IConnectionPointContainer* owner_;
    IID iid_;
    std::vector<Sink> sinks_;
    uint32_t next_cookie_ = 0;
};

// Enumerates one connection point.
class SingleEnum final : public UnknownImpl<IEnumConnectionPoints, 1, IID_IEnumConnectionPoints>, public TaskMemory {
public:
    // Holds its own reference on the point for the enumerator's lifetime.
    explicit SingleEnum(IConnectionPoint* point) : point_(point) { point_->AddRef(); }
    ~SingleEnum() override { point_->Release(); }
    HRESULT Next(ULONG count, IConnectionPoint** out, ULONG* fetched) override {
        if (!out) return E_POINTER;
        ULONG n = 0;
        // At most one point per pass, with a reference for the caller: asking for two gives one
        // and S_FALSE, asking again gives none and S_FALSE until Reset; a count of 0 gives S_OK.
        if (count > 0 && !done_) {
            point_->AddRef();
            out[0] = point_;
            n = 1;
            done_ = true;
        }
        if (fetched) *fetched = n;
        return n == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG count) override {
        if (count > 0) done_ = true;
        return S_OK;
    }
    HRESULT Reset() override {
        done_ = false;
        return S_OK;
    }
    HRESULT Clone(IEnumConnectionPoints** out) override {
        if (!out) return E_POINTER;
        *out = new SingleEnum(point_);
        return S_OK;
    }

private:
    IConnectionPoint* point_;
    bool done_ = false;
};

// The class factory of one class; Make builds a new object with no references.
template <typename Make>
class ClassFactory final : public UnknownImpl<IClassFactory, 0, IID_IClassFactory>, public TaskMemory {
public:
    explicit ClassFactory(Make make) : make_(make) {}
    HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // Aggregation is refused.
        if (outer) return CLASS_E_NOAGGREGATION;
        IUnknown* object = make_();
        if (!object) return E_OUTOFMEMORY;
        // The new object has no references, so one is taken around QueryInterface: a failed query
        // drops it back to zero, a successful one leaves only the caller's.
        object->AddRef();
        HRESULT hr = object->QueryInterface(iid, out);
        object->Release();
        return hr;
    }
    HRESULT LockServer(int32_t) override { return S_OK; }

private:
    Make make_;
};

template <typename Make>
HRESULT hand_out_factory(Make make, const IID& iid, void** out) {
    auto* f = new ClassFactory<Make>(make);
    // Same pattern for the factory itself: the temporary reference keeps it alive through the
    // query, leaving the caller's as the only one on success.
    f->AddRef();
    HRESULT hr = f->QueryInterface(iid, out);
    f->Release();
    return hr;
}

}  // namespace zal::com::kit
