// Classes through the registry store: registration by the server's own
// entry point, creation by ProgID, dispatch calls, events, failures of
// libraries that cannot serve, and an exact account of references.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <optional>

#include "com/automation_object.h"
#include "com/com_activation.h"
#include "com/com_guid.h"
#include "com/com_registration.h"
#include "com/com_support.h"
#include "platform/paths.h"

using namespace zal::com;

namespace {

// The build folder (other tests of this program move the root folder).
std::string runtime_folder() {
    std::string exe = zal::executable_path();
    // The result keeps the trailing slash. With no slash, rfind gives npos, npos + 1 wraps to 0,
    // and the result is an empty string.
    return exe.substr(0, exe.rfind('/') + 1);
}

class Activation : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder name carries the process id, and any leftover from an earlier run with the
        // same id is removed first.
        folder_ = std::filesystem::temp_directory_path() / ("zal-com-test-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder_);
        // The previous value is kept so that TearDown can restore it, or unset the variable if
        // there was none.
        if (const char* old = std::getenv("ZAL_REGISTRY")) saved_ = old;
        ::setenv("ZAL_REGISTRY", folder_.c_str(), 1);
        server_ = runtime_folder() + "com/testobject.so";
        // Registration through the server's own entry point must succeed; the ASSERT in SetUp
        // skips the test body when it does not.
        ASSERT_EQ(call_registration_entry(server_), S_OK);
    }
    void TearDown() override {
        if (saved_) ::setenv("ZAL_REGISTRY", saved_->c_str(), 1);
        else ::unsetenv("ZAL_REGISTRY");
        std::filesystem::remove_all(folder_);
    }
    long live_server_objects() {
        // RTLD_NOLOAD returns a handle only if the library is already loaded, so this never loads
        // it. If it is not loaded, no server object can be alive and the count is 0. The dlclose
        // balances the count that dlopen added.
        void* lib = ::dlopen(server_.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (!lib) return 0;
        auto count = reinterpret_cast<long (*)()>(::dlsym(lib, "TestLiveObjects"));
        // A value of -1 means the library is loaded but lacks the counter, which keeps that case
        // apart from zero objects.
        long n = count ? count() : -1;
        ::dlclose(lib);
        return n;
    }
    // The ProgID is resolved to a class id, and an IDispatch is asked for. Failures are EXPECTs,
    // so this returns nullptr and callers must ASSERT on it.
    IDispatch* create() {
        CLSID clsid{};
        EXPECT_EQ(class_from_text(u"ZAL.TestObject", clsid), S_OK);
        IDispatch* d = nullptr;
        EXPECT_EQ(create_instance(clsid, IID_IDispatch, reinterpret_cast<void**>(&d)), S_OK);
        return d;
    }
    std::filesystem::path folder_;
    std::string server_;
    std::optional<std::string> saved_;
};

// An event sink that counts its calls and keeps the first argument.
struct CountingSink final : IDispatch {
    // The count starts at 1 for the stack-owned instance. Release never deletes, so the tests can
    // read refs after the last Release.
    std::atomic<ULONG> refs{1};
    int calls = 0;
    int32_t code = 0;
    HRESULT QueryInterface(const IID& iid, void** out) override {
        if (iid == IID_IUnknown || iid == IID_IDispatch) {
            *out = this;
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    HRESULT GetTypeInfoCount(uint32_t*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(uint32_t, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(const IID&, char16_t**, uint32_t, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, const IID&, LCID, uint16_t, DISPPARAMS* p, VARIANT*, EXCEPINFO*, uint32_t*) override {
        ++calls;
        // Arguments arrive last-first, so args[1] of a two-argument event is its first argument.
        if (p->arg_count == 2 && p->args[1].vt == VT_I4) code = p->args[1].lVal;
        return S_OK;
    }
};

// The arguments are taken last-first: element 0 is the last argument. The vector is held by value,
// so its data stays valid throughout Invoke.
HRESULT call(IDispatch* d, const char16_t* name, std::vector<VARIANT> last_first, VARIANT* result) {
    DISPID id = 0;
    char16_t* names[1] = {const_cast<char16_t*>(name)};
    HRESULT hr = d->GetIDsOfNames(GUID_NULL, names, 1, 0, &id);
    // An unknown name fails here and is returned before any Invoke.
    if (failed(hr)) return hr;
    // These are the argument array, no named-argument ids, the argument count and a named count of
    // 0.
    DISPPARAMS p{last_first.data(), nullptr, static_cast<uint32_t>(last_first.size()), 0};
    return d->Invoke(id, GUID_NULL, 0, DISPATCH_METHOD, &p, result, nullptr, nullptr);
}

}  // namespace

TEST_F(Activation, ReferencesAreCountedExactly) {
    IDispatch* d = create();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(live_server_objects(), 1);
    EXPECT_EQ(d->AddRef(), 2u);
    EXPECT_EQ(d->Release(), 1u);
    IUnknown* unk = nullptr;
    ASSERT_EQ(d->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unk)), S_OK);
    // The QueryInterface above added a reference, so this Release returns to 1.
    EXPECT_EQ(unk->Release(), 1u);
    void* none = nullptr;
    EXPECT_EQ(d->QueryInterface(IID_IOleObject, &none), E_NOINTERFACE);
    // A failed QueryInterface must clear the out pointer.
    EXPECT_EQ(none, nullptr);

    // An automation object holds one reference and gives it back.
    uint32_t handle = object_create(d);
    ASSERT_NE(handle, 0u);
    // Three references: one from create, one held by the automation object, and this one.
    EXPECT_EQ(d->AddRef(), 3u);
    d->Release();
    int inits = com_init_count();
    EXPECT_TRUE(object_free(handle));
    // Freeing the object lowers the COM init count by one, which pairs each automation object with
    // one init.
    EXPECT_EQ(com_init_count(), inits - 1);
    // A handle freed once stays invalid: the second free fails and lookup finds nothing.
    EXPECT_FALSE(object_free(handle));
    EXPECT_EQ(object_find(handle), nullptr);
    // Only the creation reference is left, and releasing it ends the server object.
    EXPECT_EQ(d->Release(), 0u);
    EXPECT_EQ(live_server_objects(), 0);
}

TEST_F(Activation, DispatchCallsAndTheirTexts) {
    // The block baseline is taken before any call, so each text or array the calls make must be
    // freed by the end.
    long blocks = zalcom_live_blocks();
    IDispatch* d = create();
    VARIANT r{};
    VARIANT args[2] = {};
    args[0].vt = VT_I4;
    args[0].lVal = 40;
    args[1].vt = VT_I4;
    args[1].lVal = 2;
    // With last-first order, the call is ADD(2, 40), which gives 42.
    ASSERT_EQ(call(d, u"ADD", {args[0], args[1]}, &r), S_OK);
    EXPECT_EQ(r.vt, VT_I4);
    EXPECT_EQ(r.lVal, 42);
    // The single empty argument yields a second server object (count 2), which clearing the result
    // releases (count 1).
    ASSERT_EQ(call(d, u"CreateChild", {VARIANT{}}, &r), S_OK);
    EXPECT_EQ(r.vt, VT_DISPATCH);
    EXPECT_EQ(live_server_objects(), 2);
    zalcom_variant_clear(&r);
    EXPECT_EQ(live_server_objects(), 1);
    EXPECT_EQ(call(d, u"NoSuchMember", {}, &r), DISP_E_UNKNOWNNAME);
    d->Release();
    EXPECT_EQ(live_server_objects(), 0);
    EXPECT_EQ(zalcom_live_blocks(), blocks);
}

TEST_F(Activation, EventsReachAdvisedSinksOnly) {
    IDispatch* d = create();
    IConnectionPointContainer* cpc = nullptr;
    ASSERT_EQ(d->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&cpc)), S_OK);
    IEnumConnectionPoints* points = nullptr;
    ASSERT_EQ(cpc->EnumConnectionPoints(&points), S_OK);
    IConnectionPoint* point = nullptr;
    ULONG fetched = 0;
    ASSERT_EQ(points->Next(1, &point, &fetched), S_OK);
    EXPECT_EQ(fetched, 1u);
    points->Release();
    CountingSink sink;
    uint32_t cookie = 0;
    ASSERT_EQ(point->Advise(&sink, &cookie), S_OK);
    // Advise takes one reference on the sink: 1 becomes 2.
    EXPECT_EQ(sink.refs.load(), 2u);
    VARIANT code{}, r{};
    code.vt = VT_I4;
    code.lVal = 9;
    // The sink records 9, so Fire passes its code as the first of two arguments.
    call(d, u"Fire", {code}, &r);
    EXPECT_EQ(sink.calls, 1);
    EXPECT_EQ(sink.code, 9);
    EXPECT_EQ(point->Unadvise(cookie), S_OK);
    // The cookie is single-use: a second Unadvise finds no connection, and the sink's reference is
    // back to 1.
    EXPECT_EQ(point->Unadvise(cookie), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(sink.refs.load(), 1u);
    // After Unadvise the event no longer reaches the sink, so calls stays 1.
    call(d, u"Fire", {code}, &r);
    EXPECT_EQ(sink.calls, 1);
    point->Release();
    cpc->Release();
    EXPECT_EQ(d->Release(), 0u);
}

TEST_F(Activation, LibrariesThatCannotServe) {
    struct Case {
        const char* clsid;
        std::string path;
        HRESULT expected;
    } cases[] = {
        {"{5A414C00-0001-4000-8000-00000000FF01}", runtime_folder() + "libzalnativetest.so", CO_E_ERRORINDLL},
        {"{5A414C00-0001-4000-8000-00000000FF02}", runtime_folder() + "no-such-server.so", CO_E_DLLNOTFOUND},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(register_class(c.clsid, nullptr, c.path.c_str(), false));
        // The out pointer is preset to a non-null value to prove a failed creation writes nullptr.
        void* out = reinterpret_cast<void*>(1);
        EXPECT_EQ(create_instance(*parse_guid(std::string_view(c.clsid)), IID_IDispatch, &out), c.expected) << c.path;
        EXPECT_EQ(out, nullptr);
    }
    // This class id was never registered.
    void* out = nullptr;
    EXPECT_EQ(create_instance(*parse_guid(std::string_view("{5A414C00-0001-4000-8000-00000000FF03}")), IID_IDispatch, &out),
              REGDB_E_CLASSNOTREG);
    CLSID id{};
    EXPECT_EQ(class_from_text(u"No.Such.Class", id), CO_E_CLASSSTRING);
    // The same library also fails as a registration entry.
    EXPECT_EQ(call_registration_entry(runtime_folder() + "libzalnativetest.so"), CO_E_ERRORINDLL);
}

TEST_F(Activation, RegisteredClassesAreListedWithTheirServer) {
    bool found = false;
    for (const RegisteredClass& c : registered_classes())
        if (c.progid == "ZAL.TestObject") {
            found = true;
            EXPECT_EQ(c.server_path, server_);
            EXPECT_FALSE(c.is_control);
        }
    EXPECT_TRUE(found);
    // Passing true removes the registration, after which the ProgID no longer resolves.
    EXPECT_EQ(call_registration_entry(server_, true), S_OK);
    EXPECT_FALSE(clsid_from_progid(u"ZAL.TestObject"));
}
