// The test server: ZAL.TestObject, an automation object whose members
// exercise every VARIANT type, arrays, by-reference and output
// parameters, exceptions and events. TestLiveObjects() answers how many
// of its objects are alive, for reference-count audits.
#include <string>

#include "com/server_kit.h"
#include "com/servers/server_entry.h"

using namespace zal::com;
using namespace zal::com::kit;
using namespace zal::com::declare;

namespace {

// Builds one shared type library with a dispatch interface, an event interface, an indexed
// collection and a coclass, and serves it through two DispatchObject subclasses whose call()
// switches on the member id of the table entry being invoked. The second constructor argument of
// each class matches its table's position in lib->types: 0 for ITestObject and 2 for ITestItems.
// Both classes hand g_live to the base, and LiveObjects and TestLiveObjects read that same
// counter. TestObject is also a connection point container whose single ConnectionPoint for
// ITestEvents is fired by the Fire member. kClasses pairs the CLSID and ProgID with a factory for
// TestObject.
std::atomic<long> g_live{0};

constexpr CLSID kClsid = make_guid(0x5A414C00, 0x0001, 0x4000, 0x80, 0x00, 0, 0, 0, 0, 0xC0, 0x01);
constexpr IID kIid = make_guid(0x5A414C00, 0x0001, 0x4000, 0x80, 0x00, 0, 0, 0, 0, 0xC0, 0x02);
constexpr IID kEventsIid = make_guid(0x5A414C00, 0x0001, 0x4000, 0x80, 0x00, 0, 0, 0, 0, 0xC0, 0x03);
constexpr IID kItemsIid = make_guid(0x5A414C00, 0x0001, 0x4000, 0x80, 0x00, 0, 0, 0, 0, 0xC0, 0x04);
constexpr GUID kLibId = make_guid(0x5A414C00, 0x0001, 0x4000, 0x80, 0x00, 0, 0, 0, 0, 0xC0, 0x00);
constexpr const char* kProgId = "ZAL.TestObject";

// Ids 1 to 13 run consecutively from ID_ADD, ID_SUM to ID_NOTHING are 20 to 31, and ID_VALUE to
// ID_STAMP are 40 to 47. ID_FIRED equals ID_ADD in value but is only looked up in the events
// table.
enum Id : DISPID {
    ID_ADD = 1, ID_CONCAT, ID_ECHO, ID_VARTYPE, ID_ECHO_I2, ID_ECHO_R4, ID_ECHO_R8, ID_ECHO_CY, ID_ECHO_DATE,
    ID_ECHO_BOOL, ID_ECHO_BYTE, ID_ECHO_ERROR, ID_ECHO_I4,
    ID_SUM = 20, ID_JOIN, ID_MAKE_ARRAY, ID_INCREMENT, ID_GET_PAIR, ID_FAIL, ID_FAIL_CODE, ID_OPTIONAL, ID_FIRE,
    ID_CREATE_CHILD, ID_NOW, ID_NOTHING,
    ID_VALUE = 40, ID_NAME, ID_FLAG, ID_ITEM, ID_LIVE, ID_ITEMS, ID_RATE, ID_STAMP,
    ID_FIRED = 1,
};

std::shared_ptr<const LibraryTable> make_test_library() {
    auto lib = std::make_shared<LibraryTable>();
    lib->guid = kLibId;
    lib->name = u"ZalTestLib";
    TypeTable obj;
    obj.guid = kIid;
    obj.name = u"ITestObject";
    obj.kind = TKIND_DISPATCH;
    // Value and Name each have a get entry and a put entry sharing one DISPID, and call() tells
    // the two apart by m.kind.
    obj.funcs = {
        fn(u"Add", ID_ADD, VT_I4, {p(u"a", VT_I4), p(u"b", VT_I4)}),
        fn(u"Concat", ID_CONCAT, VT_BSTR, {p(u"a", VT_BSTR), p(u"b", VT_BSTR)}),
        fn(u"Echo", ID_ECHO, VT_VARIANT, {p(u"v", VT_VARIANT)}),
        fn(u"VarType", ID_VARTYPE, VT_I4, {p(u"v", VT_VARIANT)}),
        fn(u"EchoI2", ID_ECHO_I2, VT_I2, {p(u"v", VT_I2)}),
        fn(u"EchoR4", ID_ECHO_R4, VT_R4, {p(u"v", VT_R4)}),
        fn(u"EchoR8", ID_ECHO_R8, VT_R8, {p(u"v", VT_R8)}),
        fn(u"EchoCY", ID_ECHO_CY, VT_CY, {p(u"v", VT_CY)}),
        fn(u"EchoDate", ID_ECHO_DATE, VT_DATE, {p(u"v", VT_DATE)}),
        fn(u"EchoBool", ID_ECHO_BOOL, VT_BOOL, {p(u"v", VT_BOOL)}),
        fn(u"EchoByte", ID_ECHO_BYTE, VT_UI1, {p(u"v", VT_UI1)}),
        fn(u"EchoError", ID_ECHO_ERROR, VT_ERROR, {p(u"v", VT_ERROR)}),
        fn(u"EchoI4", ID_ECHO_I4, VT_I4, {p(u"v", VT_I4)}),
        fn(u"Sum", ID_SUM, VT_I4, {p(u"values", VT_ARRAY | VT_I4)}),
        fn(u"Join", ID_JOIN, VT_BSTR, {p(u"texts", VT_ARRAY | VT_BSTR), p(u"separator", VT_BSTR)}),
        fn(u"MakeArray", ID_MAKE_ARRAY, VT_ARRAY | VT_I4, {p(u"count", VT_I4)}),
        fn(u"Increment", ID_INCREMENT, VT_I4, {p(u"counter", VT_BYREF | VT_I4, PARAMFLAG_FIN | PARAMFLAG_FOUT)}),
        fn(u"GetPair", ID_GET_PAIR, VT_HRESULT,
               {p(u"first", VT_BYREF | VT_VARIANT, PARAMFLAG_FOUT), p(u"second", VT_BYREF | VT_VARIANT, PARAMFLAG_FOUT)}),
        fn(u"Fail", ID_FAIL, VT_HRESULT, {p(u"message", VT_BSTR)}),
        fn(u"FailCode", ID_FAIL_CODE, VT_HRESULT, {}),
        fn(u"Optional", ID_OPTIONAL, VT_I4, {p(u"a", VT_I4, PARAMFLAG_FIN | PARAMFLAG_FOPT),
                                                  p(u"b", VT_I4, PARAMFLAG_FIN | PARAMFLAG_FOPT)}),
        fn(u"Fire", ID_FIRE, VT_I4, {p(u"code", VT_I4)}),
        fn(u"CreateChild", ID_CREATE_CHILD, VT_DISPATCH, {p(u"name", VT_BSTR)}),
        fn(u"Now", ID_NOW, VT_DATE, {}),
        fn(u"Nothing", ID_NOTHING, VT_VOID, {}),
        fn(u"Value", ID_VALUE, VT_I4, {}, INVOKE_PROPERTYGET),
        fn(u"Value", ID_VALUE, VT_VOID, {p(u"value", VT_I4)}, INVOKE_PROPERTYPUT),
        fn(u"Name", ID_NAME, VT_BSTR, {}, INVOKE_PROPERTYGET),
        fn(u"Name", ID_NAME, VT_VOID, {p(u"value", VT_BSTR)}, INVOKE_PROPERTYPUT),
        fn(u"Flag", ID_FLAG, VT_BOOL, {}, INVOKE_PROPERTYGET),
        fn(u"Item", ID_ITEM, VT_I4, {p(u"index", VT_I4)}, INVOKE_PROPERTYGET),
        fn(u"LiveObjects", ID_LIVE, VT_I4, {}, INVOKE_PROPERTYGET),
        fn(u"Items", ID_ITEMS, VT_DISPATCH, {}, INVOKE_PROPERTYGET),
        fn(u"Rate", ID_RATE, VT_R8, {}, INVOKE_PROPERTYGET),
        fn(u"Stamp", ID_STAMP, VT_DATE, {}, INVOKE_PROPERTYGET),
    };
    // Position 20 in the list above is Optional (Add is 0, EchoI4 is 12, Sum is 13), so this marks
    // both of its parameters optional. Adding or removing an entry before it moves this setting
    // onto another member.
    obj.funcs[20].optional_count = 2;
    TypeTable events;
    events.guid = kEventsIid;
    events.name = u"ITestEvents";
    events.kind = TKIND_DISPATCH;
    events.funcs = {fn(u"Fired", ID_FIRED, VT_VOID, {p(u"code", VT_I4), p(u"text", VT_BSTR)})};
    TypeTable items;
    items.guid = kItemsIid;
    items.name = u"ITestItems";
    items.kind = TKIND_DISPATCH;
    // Item takes DISPID_VALUE and is therefore the collection's default member. Count takes id 1,
    // which is the id Items::call tests for.
    items.funcs = {fn(u"Item", DISPID_VALUE, VT_BYREF | VT_VARIANT, {p(u"index", VT_I4)}, INVOKE_PROPERTYGET),
                   fn(u"Count", 1, VT_I4, {}, INVOKE_PROPERTYGET)};
    TypeTable coclass;
    coclass.guid = kClsid;
    coclass.name = u"TestObject";
    coclass.kind = TKIND_COCLASS;
    // Impl entries refer to lib->types by position: 0 is ITestObject as the default interface and
    // 1 is ITestEvents as the default source. Reordering the list on the next line would break
    // these and the indices given to the DispatchObject constructors.
    coclass.impls = {{0, IMPLTYPEFLAG_FDEFAULT}, {1, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE}};
    lib->types = {obj, events, items, coclass};
    return lib;
}

const std::shared_ptr<const LibraryTable>& test_library() {
    // The function-local static is built once on first call, and every object shares that one
    // table.
    static const std::shared_ptr<const LibraryTable> lib = make_test_library();
    return lib;
}

class Items final : public DispatchObject {
public:
    Items() : DispatchObject(test_library(), 2, g_live) {}

protected:
    // Id 1 is Count and always answers 3, and every other id is handled as Item, whose values are
    // 100 plus the index. For example, index 2 gives 102, while index 3 or -1 gives
    // DISP_E_BADINDEX.
    HRESULT call(const FuncTable& m, Call& c) override {
        if (m.id == 1) return set_i4(c.result, 3), S_OK;
        int32_t index = int_of(c.arg(0));
        if (index < 0 || index >= 3) return DISP_E_BADINDEX;
        set_i4(c.result, 100 + index);
        return S_OK;
    }
};

class TestObject final : public DispatchObject, public IConnectionPointContainer {
public:
    TestObject() : DispatchObject(test_library(), 0, g_live), events_(this, kEventsIid) {}
    ~TestObject() override { events_.drop_all(); }

    // Both bases declare the IUnknown methods, so all three are routed to DispatchObject, which
    // gives both interfaces one reference count.
    HRESULT QueryInterface(const IID& iid, void** out) override { return DispatchObject::QueryInterface(iid, out); }
    ULONG AddRef() override { return DispatchObject::AddRef(); }
    ULONG Release() override { return DispatchObject::Release(); }
    // A fresh enumerator over the single events_ point is allocated on each call and handed to the
    // caller.
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** out) override {
        if (!out) return E_POINTER;
        *out = new SingleEnum(&events_);
        return S_OK;
    }
    HRESULT FindConnectionPoint(const IID& iid, IConnectionPoint** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // Only the event IID is served; for any other IID *out is already null when
        // CONNECT_E_NOCONNECTION is returned.
        if (!(iid == kEventsIid)) return CONNECT_E_NOCONNECTION;
        // events_ is a member and not a separate allocation; the AddRef counts the reference
        // handed out through *out.
        events_.AddRef();
        *out = &events_;
        return S_OK;
    }

protected:
    // The static_cast yields the IConnectionPointContainer base pointer, not the IDispatch one,
    // and the AddRef goes to the shared count.
    HRESULT query_extra(const IID& iid, void** out) override {
        if (iid == IID_IConnectionPointContainer) {
            *out = static_cast<IConnectionPointContainer*>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }

    // r may be null when the caller asks for no result, so direct writes below check it before
    // using it.
    HRESULT call(const FuncTable& m, Call& c) override {
        VARIANT* r = c.result;
        switch (m.id) {
        case ID_ADD: set_i4(r, int_of(c.arg(0)) + int_of(c.arg(1))); return S_OK;
        case ID_CONCAT: set_text(r, text_of(c.arg(0)) + text_of(c.arg(1))); return S_OK;
        // All ten echo members share this body, which copies the argument into r whatever type the
        // table declares.
        case ID_ECHO: case ID_ECHO_I2: case ID_ECHO_R4: case ID_ECHO_R8: case ID_ECHO_CY: case ID_ECHO_DATE:
        case ID_ECHO_BOOL: case ID_ECHO_BYTE: case ID_ECHO_ERROR: case ID_ECHO_I4:
            if (r) zalcom_variant_copy(r, &deref(c.arg(0)));
            return S_OK;
        // Returns the type tag of the argument as received, e.g. VT_BSTR for a string.
        case ID_VARTYPE: set_i4(r, c.arg(0).vt); return S_OK;
        case ID_SUM: return sum(c);
        case ID_JOIN: return join(c);
        case ID_MAKE_ARRAY: return make_array(c);
        case ID_INCREMENT: {
            const VARIANT& a = c.arg(0);
            // Only a non-null by-reference I4 is accepted. The caller's variable is raised in
            // place and the new value is returned, so a counter of 4 becomes 5 and the call
            // returns 5.
            if (a.vt != (VT_BYREF | VT_I4) || !a.plVal) return DISP_E_TYPEMISMATCH;
            set_i4(r, ++*a.plVal);
            return S_OK;
        }
        case ID_GET_PAIR: {
            VARIANT* first = c.out(0);
            VARIANT* second = c.out(1);
            // Each out slot is written only if it is a by-reference VARIANT with a target: first
            // receives I4 7 and second the text "seven". Any other slot is left alone and the call
            // still succeeds.
            if (first && first->vt == (VT_BYREF | VT_VARIANT) && first->pvarVal) set_i4(first->pvarVal, 7);
            if (second && second->vt == (VT_BYREF | VT_VARIANT) && second->pvarVal) set_text(second->pvarVal, u"seven");
            return S_OK;
        }
        // Fail puts the caller's message into c.excep through raise, whereas FailCode returns
        // E_INVALIDARG and leaves c.excep untouched.
        case ID_FAIL: return raise(c.excep, u"ZAL.TestObject", text_of(c.arg(0)), E_FAIL);
        case ID_FAIL_CODE: return E_INVALIDARG;
        // Counts the supplied arguments: none gives 0, only a or only b gives 1, and both give 2.
        case ID_OPTIONAL: set_i4(r, (is_missing(c.arg(0)) ? 0 : 1) + (is_missing(c.arg(1)) ? 0 : 1)); return S_OK;
        case ID_FIRE: {
            // The arguments are stored in reverse order, as dispatch argument arrays are, so
            // args[1] holds code (the first declared parameter) and args[0] holds text.
            VARIANT args[2] = {};
            args[0].vt = VT_BSTR;
            args[0].bstrVal = bstr_from(u"fired");
            args[1].vt = VT_I4;
            args[1].lVal = int_of(c.arg(0));
            HRESULT hr = events_.fire(ID_FIRED, args, 2);
            // Only the BSTR owns memory. The firing HRESULT is returned as the I4 result, while
            // the call itself reports S_OK.
            zalcom_variant_clear(&args[0]);
            set_i4(r, hr);
            return S_OK;
        }
        case ID_CREATE_CHILD: {
            auto* child = new TestObject();
            child->name_ = text_of(c.arg(0));
            // This AddRef is the reference placed in r. The child shares g_live, so it is counted
            // by LiveObjects until it is released.
            child->AddRef();
            set_dispatch(r, child);
            return S_OK;
        }
        case ID_NOW: case ID_STAMP:
            // Now and Stamp both return the same fixed DATE and never read the clock.
            if (r) r->vt = VT_DATE, r->date = 46371.5;
            return S_OK;
        case ID_NOTHING: return S_OK;
        case ID_VALUE:
            if (m.kind == INVOKE_PROPERTYPUT) value_ = int_of(c.arg(0));
            else set_i4(r, value_);
            return S_OK;
        case ID_NAME:
            if (m.kind == INVOKE_PROPERTYPUT) name_ = text_of(c.arg(0));
            else set_text(r, name_);
            return S_OK;
        case ID_FLAG:
            if (r) r->vt = VT_BOOL, r->boolVal = VARIANT_TRUE;
            return S_OK;
        case ID_ITEM: set_i4(r, int_of(c.arg(0)) * 10); return S_OK;
        // Counts TestObjects and Items together, since both construct their base with g_live.
        case ID_LIVE: set_i4(r, static_cast<int32_t>(g_live.load())); return S_OK;
        case ID_ITEMS: {
            auto* items = new Items();
            items->AddRef();
            set_dispatch(r, items);
            return S_OK;
        }
        case ID_RATE:
            if (r) r->vt = VT_R8, r->dblVal = 0.25;
            return S_OK;
        // Any id without a case here reports DISP_E_MEMBERNOTFOUND.
        default: return DISP_E_MEMBERNOTFOUND;
        }
    }

private:
    // Walks the first dimension starting at its lower bound. Elements are read only when the array
    // is VT_I4, so an array of any other element type sums to 0 instead of failing; {1,2,3} gives
    // 6.
    HRESULT sum(Call& c) {
        const VARIANT& a = deref(c.arg(0));
        if (!(a.vt & VT_ARRAY) || !a.parray) return DISP_E_TYPEMISMATCH;
        SAFEARRAY* s = a.parray;
        int32_t total = 0;
        for (uint32_t i = 0; i < s->bounds[0].elements; ++i) {
            int32_t v = 0;
            if (zalcom_safearray_vartype(s) == VT_I4) zalcom_safearray_get(s, s->bounds[0].lower_bound + int32_t(i), &v);
            total += v;
        }
        set_i4(c.result, total);
        return S_OK;
    }
    HRESULT join(Call& c) {
        const VARIANT& a = deref(c.arg(0));
        // Unlike sum, this rejects arrays whose elements are not BSTR. Each item is fetched as its
        // own BSTR and freed after it is appended, and the separator goes only between items:
        // {"a","b"} with "," gives "a,b", and an empty array gives "".
        if (!(a.vt & VT_ARRAY) || !a.parray || zalcom_safearray_vartype(a.parray) != VT_BSTR) return DISP_E_TYPEMISMATCH;
        std::u16string sep = text_of(c.arg(1)), out;
        SAFEARRAY* s = a.parray;
        for (uint32_t i = 0; i < s->bounds[0].elements; ++i) {
            BSTR item = nullptr;
            zalcom_safearray_get(s, s->bounds[0].lower_bound + int32_t(i), &item);
            if (i) out += sep;
            out += bstr_view(item);
            zalcom_bstr_free(item);
        }
        set_text(c.result, out);
        return S_OK;
    }
    HRESULT make_array(Call& c) {
        int32_t n = int_of(c.arg(0));
        // Counts are limited to 0 through 100000, and element i is i squared, so a count of 4
        // gives {0,1,4,9} starting at index 0.
        if (n < 0 || n > 100000) return E_INVALIDARG;
        SAFEARRAY* s = zalcom_safearray_create(VT_I4, 0, uint32_t(n));
        if (!s) return E_OUTOFMEMORY;
        for (int32_t i = 0; i < n; ++i) {
            int32_t v = i * i;
            zalcom_safearray_put(s, i, &v);
        }
        // With a result slot, ownership of the array passes to it; without one, the array is
        // destroyed here.
        if (c.result) {
            c.result->vt = VT_ARRAY | VT_I4;
            c.result->parray = s;
        } else {
            zalcom_safearray_destroy(s);
        }
        return S_OK;
    }

    ConnectionPoint events_;
    int32_t value_ = 0;
    // Each new object starts with the name "test", which CreateChild overwrites on the child.
    std::u16string name_ = u"test";
};

const ServerClass kClasses[] = {
    {kClsid, kProgId, false, []() -> IUnknown* { return static_cast<IDispatch*>(new TestObject()); }},
};

}  // namespace

ZAL_SERVER_ENTRY_POINTS(kClasses)

ZAL_SERVER_EXPORT long TestLiveObjects() { return g_live.load(); }
