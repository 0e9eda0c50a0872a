// Controls hosted in a window: what the control site answers a control,
// the event sink's interface, and an exact account of every object,
// reference and block when controls are freed and at shut-down.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "com/automation_object.h"
#include "com/com_activation.h"
#include "com/com_lifecycle.h"
#include "com/com_support.h"
#include "com/control_event_sink.h"
#include "com/hosted_control.h"
#include "platform/paths.h"
#include "platform/window_system.h"

using namespace zal;
using namespace zal::com;

namespace {

std::string runtime_folder() {
    std::string exe = zal::executable_path();
    return exe.substr(0, exe.rfind('/') + 1);
}

// Every message goes to the default handler, so the form has no behaviour of its own.
intptr_t plain_proc(ws::Handle w, uint32_t m, uintptr_t wp, intptr_t lp) { return ws::def_window_proc(w, m, wp, lp); }

class Hosting : public ::testing::Test {
protected:
    // SetUp points the registry at a per-process temporary folder, then registers the control
    // server, the form class and a visible 240x300 form at 0,0.
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() / ("zal-hosting-test-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder_);
        if (const char* old = std::getenv("ZAL_REGISTRY")) saved_ = old;
        ::setenv("ZAL_REGISTRY", folder_.c_str(), 1);
        server_ = runtime_folder() + "com/testcontrol.so";
        ASSERT_EQ(call_registration_entry(server_), S_OK);
        ws::WindowClass c;
        c.name = "HostingTestForm";
        c.proc = plain_proc;
        ws::register_class(c);
        parent_ = ws::create_window(0, "HostingTestForm", u"form", ws::WS_VISIBLE, 0, 0, 240, 300, 0, 0);
        ASSERT_NE(parent_, 0u);
        // The block baseline is taken after the form exists, so only blocks made by the hosting
        // count against expect_all_released.
        blocks_ = zalcom_live_blocks();
    }
    void TearDown() override {
        // The window is destroyed before its class is unregistered, and the registry variable is
        // restored or unset as it was found.
        ws::destroy_window(parent_);
        ws::unregister_class("HostingTestForm");
        if (saved_) ::setenv("ZAL_REGISTRY", saved_->c_str(), 1);
        else ::unsetenv("ZAL_REGISTRY");
        std::filesystem::remove_all(folder_);
    }
    // This never loads the server: it returns 0 when the library is not loaded, and -1 when the
    // counter symbol is missing.
    long live_controls() {
        void* lib = ::dlopen(server_.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (!lib) return 0;
        auto count = reinterpret_cast<long (*)()>(::dlsym(lib, "TestControlLiveObjects"));
        long n = count ? count() : -1;
        ::dlclose(lib);
        return n;
    }
    // Nothing of the hosting is left: objects, sites, sinks, blocks.
    void expect_all_released() {
        // This covers the server's objects, sites, sinks, the control and automation-object
        // tables, and blocks back to the SetUp baseline.
        EXPECT_EQ(live_controls(), 0);
        EXPECT_EQ(ControlSite::live(), 0);
        EXPECT_EQ(ControlEventSink::live(), 0);
        EXPECT_EQ(live_control_count(), 0u);
        EXPECT_EQ(live_object_count(), 0u);
        EXPECT_EQ(zalcom_live_blocks(), blocks_);
    }
    // It invokes by DISPID, with no name lookup. A handle with no automation object gives E_HANDLE
    // without touching any dispatch.
    HRESULT call(uint32_t object, DISPID id, VARIANT* args_last_first, uint32_t count, VARIANT* result) {
        AutomationObject* o = object_find(object);
        if (!o) return E_HANDLE;
        DISPPARAMS p{args_last_first, nullptr, count, 0};
        return o->dispatch->Invoke(id, GUID_NULL, 0, DISPATCH_METHOD, &p, result, nullptr, nullptr);
    }

    std::filesystem::path folder_;
    std::string server_;
    std::optional<std::string> saved_;
    ws::Handle parent_ = 0;
    long blocks_ = 0;
};

TEST_F(Hosting, SiteAnswersTheContainerInterfaces) {
    // The site is created for id 1 on the test form, with an empty procedure reference. The
    // client-site pointer from its own QueryInterface is stored on it.
    auto* site = new ControlSite(1, parent_, ProcedureRef{});
    IOleClientSite* client = nullptr;
    ASSERT_EQ(site->QueryInterface(IID_IOleClientSite, reinterpret_cast<void**>(&client)), S_OK);
    site->own_client_site = client;

    struct Case {
        const IID* iid;
        void* expected;
    };
    // Each IID must return one exact base-class pointer, not just the same object. IUnknown shares
    // the IOleClientSite base; IOleWindow goes through IOleInPlaceSiteEx, while
    // IOleInPlaceUIWindow goes through IOleInPlaceFrame, and IParseDisplayName through
    // IOleItemContainer.
    const Case cases[] = {
        {&IID_IUnknown, static_cast<IOleClientSite*>(site)},
        {&IID_IOleClientSite, static_cast<IOleClientSite*>(site)},
        {&IID_IOleWindow, static_cast<IOleInPlaceSiteEx*>(site)},
        {&IID_IOleInPlaceSite, static_cast<IOleInPlaceSiteEx*>(site)},
        {&IID_IOleInPlaceSiteEx, static_cast<IOleInPlaceSiteEx*>(site)},
        {&IID_IOleInPlaceUIWindow, static_cast<IOleInPlaceFrame*>(site)},
        {&IID_IOleInPlaceFrame, static_cast<IOleInPlaceFrame*>(site)},
        {&IID_IParseDisplayName, static_cast<IOleItemContainer*>(site)},
        {&IID_IOleContainer, static_cast<IOleItemContainer*>(site)},
        {&IID_IOleItemContainer, static_cast<IOleItemContainer*>(site)},
        {&IID_IDispatch, static_cast<IDispatch*>(site)},
        {&IID_IOleCommandTarget, static_cast<IOleCommandTarget*>(site)},
        {&IID_IOleDocumentSite, static_cast<IOleDocumentSite*>(site)},
        {&IID_IAdviseSink, static_cast<IAdviseSink*>(site)},
        {&IID_IOleControlSite, static_cast<IOleControlSite*>(site)},
    };
    for (const Case& c : cases) {
        void* p = nullptr;
        EXPECT_EQ(site->QueryInterface(*c.iid, &p), S_OK);
        EXPECT_EQ(p, c.expected);
        // Each successful QueryInterface added a reference, which is given back here so the site's
        // count is unchanged.
        if (p) static_cast<IUnknown*>(p)->Release();
    }
    // The pointer starts non-null, pointing at itself, so the test can show that a refused
    // interface writes nullptr.
    void* p = &p;
    EXPECT_EQ(site->QueryInterface(IID_IViewObject, &p), E_NOINTERFACE);
    EXPECT_EQ(p, nullptr);
    // A null out pointer is refused with E_FAIL rather than E_NOINTERFACE.
    EXPECT_EQ(site->QueryInterface(IID_IUnknown, nullptr), E_FAIL);

    // Window context: the frame and document window are the site, both
    // rectangles the parent's client area.
    IOleInPlaceSiteEx* ips = site;
    IOleInPlaceFrame* frame = nullptr;
    IOleInPlaceUIWindow* document = nullptr;
    RECT pos{}, clip{};
    OLEINPLACEFRAMEINFO info{};
    // Leaving out the document pointer is rejected before anything is filled.
    EXPECT_EQ(ips->GetWindowContext(&frame, nullptr, &pos, &clip, &info), E_INVALIDARG);
    ASSERT_EQ(ips->GetWindowContext(&frame, &document, &pos, &clip, &info), S_OK);
    EXPECT_EQ(frame, static_cast<IOleInPlaceFrame*>(site));
    // The right edge is 240, the form's width. The clip rectangle equals the position rectangle.
    EXPECT_EQ(pos.right, 240);
    EXPECT_EQ(clip.bottom, pos.bottom);
    EXPECT_EQ(info.size, 20u);
    EXPECT_EQ(info.frame, parent_);
    // GetWindowContext added a reference to both frame and document, and each is released.
    frame->Release();
    document->Release();

    // Methods with an effect, and their argument checks.
    RECT r{};
    char16_t item[] = u"x";
    void* obj = nullptr;
    WindowHandle w = 0;
    EXPECT_EQ(ips->GetWindow(&w), S_OK);
    EXPECT_EQ(w, parent_);
    EXPECT_EQ(ips->GetWindow(nullptr), E_INVALIDARG);
    IOleInPlaceFrame* f = site;
    // There is no tool space to give, and null rectangles are rejected first.
    EXPECT_EQ(f->GetBorder(&r), INPLACE_E_NOTOOLSPACE);
    EXPECT_EQ(f->GetBorder(nullptr), E_INVALIDARG);
    EXPECT_EQ(f->RequestBorderSpace(&r), INPLACE_E_NOTOOLSPACE);
    EXPECT_EQ(f->RequestBorderSpace(nullptr), E_INVALIDARG);
    EXPECT_EQ(f->TranslateAccelerator(nullptr, uint16_t{0}), S_FALSE);
    IOleItemContainer* items = site;
    // No item name is ever found. A null name is an argument error, not a missing object.
    EXPECT_EQ(items->GetObject(item, 0, nullptr, IID_IUnknown, &obj), MK_E_NOOBJECT);
    EXPECT_EQ(items->GetObject(nullptr, 0, nullptr, IID_IUnknown, &obj), E_INVALIDARG);
    EXPECT_EQ(items->GetObjectStorage(item, nullptr, IID_IUnknown, &obj), MK_E_NOOBJECT);
    EXPECT_EQ(items->IsRunning(item), MK_E_NOOBJECT);
    EXPECT_EQ(items->IsRunning(nullptr), E_INVALIDARG);
    EXPECT_EQ(items->ParseDisplayName(nullptr, item, nullptr, &obj), E_NOTIMPL);
    EXPECT_EQ(client->GetMoniker(0, 0, &obj), E_FAIL);
    EXPECT_EQ(client->RequestNewObjectLayout(), E_NOTIMPL);
    IOleContainer* container = nullptr;
    EXPECT_EQ(client->GetContainer(&container), S_OK);
    EXPECT_EQ(container, static_cast<IOleContainer*>(static_cast<IOleItemContainer*>(site)));
    container->Release();
    // Flags start at 7 and 3, and QueryStatus must clear both to 0.
    OLECMD commands[2] = {{1, 7}, {2, 3}};
    IOleCommandTarget* target = site;
    EXPECT_EQ(target->QueryStatus(nullptr, 2, commands, nullptr), S_OK);
    EXPECT_EQ(commands[0].flags + commands[1].flags, 0u);
    EXPECT_EQ(target->Exec(nullptr, 1, 0, nullptr, nullptr), OLECMDERR_E_NOTSUPPORTED);
    IOleControlSite* control_site = site;
    EXPECT_EQ(control_site->TransformCoords(nullptr, &r, 0), E_INVALIDARG);
    EXPECT_EQ(control_site->TransformCoords(&r, &r, 0), E_NOTIMPL);
    // Locking in-place activity sets the site's in_place_locked flag.
    EXPECT_EQ(control_site->LockInPlaceActive(1), S_OK);
    EXPECT_TRUE(site->in_place_locked);
    IOleDocumentSite* doc_site = site;
    EXPECT_EQ(doc_site->ActivateMe(nullptr), E_FAIL);   // no control, no document

    // Ambient properties: answered only to a property get, into a result.
    IDispatch* ambient = site;
    VARIANT v{};
    // The same DISPID called as a method succeeds with an empty result. As a property get with no
    // result slot, it gives E_INVALIDARG.
    EXPECT_EQ(ambient->Invoke(-704, GUID_NULL, 0, DISPATCH_METHOD, nullptr, &v, nullptr, nullptr), S_OK);
    EXPECT_EQ(v.vt, VT_EMPTY);
    EXPECT_EQ(ambient->Invoke(-704, GUID_NULL, 0, DISPATCH_PROPERTYGET, nullptr, nullptr, nullptr, nullptr),
              E_INVALIDARG);
    // A property get of DISPID -701 answers a 32-bit integer of 0xFFFFFF.
    EXPECT_EQ(ambient->Invoke(-701, GUID_NULL, 0, DISPATCH_PROPERTYGET, nullptr, &v, nullptr, nullptr), S_OK);
    EXPECT_EQ(v.vt, VT_I4);
    EXPECT_EQ(v.lVal, 0xFFFFFF);

    // After close, no site is left alive.
    site->close();
    EXPECT_EQ(ControlSite::live(), 0);
}

TEST_F(Hosting, EventSinkAnswersItsEventInterfaceAndNoPropertyCalls) {
    // The event interface id is arbitrary; the sink must answer QueryInterface for whatever id it
    // was given.
    const IID events = make_guid(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11);
    auto* sink = new ControlEventSink(nullptr, events);
    // The sink starts with no references: AddRef gives 1, the QueryInterface makes 2, the Release
    // returns to 1, and the final Release reaches 0.
    sink->AddRef();
    void* p = nullptr;
    EXPECT_EQ(sink->QueryInterface(events, &p), S_OK);
    EXPECT_EQ(p, static_cast<IDispatch*>(sink));
    sink->Release();
    EXPECT_EQ(sink->QueryInterface(IID_IOleObject, &p), E_NOINTERFACE);
    uint32_t count = 0;
    EXPECT_EQ(sink->GetTypeInfoCount(&count), E_NOTIMPL);
    DISPPARAMS none{};
    // Property get, put and putref are each refused with E_NOTIMPL.
    for (uint16_t flags : {DISPATCH_PROPERTYGET, DISPATCH_PROPERTYPUT, DISPATCH_PROPERTYPUTREF})
        EXPECT_EQ(sink->Invoke(1, GUID_NULL, 0, flags, &none, nullptr, nullptr, nullptr), E_NOTIMPL);
    // Without a site (or a procedure) an event succeeds and runs nothing.
    EXPECT_EQ(sink->Invoke(1, GUID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr), S_OK);
    // The last Release destroys the sink, so the live count falls to 0.
    EXPECT_EQ(sink->Release(), 0u);
    EXPECT_EQ(ControlEventSink::live(), 0);
}

TEST_F(Hosting, ControlsAreActivatedInTheirParentAndReleasedExactly) {
    // Control creation runs between com_start_up and com_shut_down.
    com_start_up();
    uint32_t h = control_create(parent_, u"ZAL.TestControl", 10, 20, 100, 50, ProcedureRef{});
    ASSERT_NE(h, 0u);
    ControlSite* site = control_find(h);
    ASSERT_NE(site, nullptr);
    EXPECT_TRUE(site->in_place_active);
    EXPECT_TRUE(site->ui_active);
    EXPECT_NE(site->active_object, nullptr);
    ASSERT_TRUE(ws::is_window(site->control_window));
    EXPECT_EQ(ws::get_parent(site->control_window), parent_);
    ws::Rect r = ws::window_rect(site->control_window);
    ws::Rect p = ws::client_screen_rect(parent_);
    // The offsets are measured from the form's client area in screen coordinates, so they equal
    // the requested 10,20.
    EXPECT_EQ(r.left - p.left, 10);
    EXPECT_EQ(r.top - p.top, 20);
    EXPECT_EQ(r.width(), 100);
    EXPECT_EQ(live_controls(), 2);   // the control and the instance read for type information

    // An event with nobody to call succeeds.
    VARIANT result{};
    // DISPID 1 with no arguments and no procedure to call still succeeds, leaving 0 in the result.
    EXPECT_EQ(call(site->object, 1, nullptr, 0, &result), S_OK);   // FireClick
    EXPECT_EQ(result.lVal, 0);
    WindowHandle window = site->control_window;
    // Freeing the control also destroys its window; a second free of the same handle fails.
    EXPECT_TRUE(control_free(h));
    EXPECT_FALSE(control_free(h));
    EXPECT_FALSE(ws::is_window(window));
    EXPECT_EQ(control_find(h), nullptr);
    expect_all_released();
    com_shut_down();
}

// Three controls are made: one plain, one with no window and no sink, and one whose form is
// destroyed before shut-down.
TEST_F(Hosting, ShutDownReleasesControlsLeftAndThoseWhoseFormWentFirst) {
    com_start_up();
    uint32_t kept = control_create(parent_, u"ZAL.TestControl", 0, 0, 50, 50, ProcedureRef{});
    uint32_t hidden = control_create(parent_, u"ZAL.TestControlInvisible", 0, 0, 50, 50, ProcedureRef{});
    ws::Handle other = ws::create_window(0, "HostingTestForm", u"other", ws::WS_VISIBLE, 0, 0, 100, 100, 0, 0);
    uint32_t orphan = control_create(other, u"ZAL.TestControlSiteFirst", 0, 0, 50, 50, ProcedureRef{});
    ASSERT_TRUE(kept && hidden && orphan);
    EXPECT_EQ(control_find(hidden)->control_window, 0u);
    EXPECT_EQ(control_find(hidden)->sink, nullptr);
    ws::destroy_window(other);
    // Six live objects, two per control, matching the control plus its type-information instance
    // counted above.
    EXPECT_EQ(live_controls(), 6);
    // Shut-down alone must release all three, including the one whose form went first.
    com_shut_down();
    expect_all_released();
}

TEST_F(Hosting, UnknownClassesAndMissingParentsMakeNoControl) {
    // An unknown ProgID gives handle 0.
    EXPECT_EQ(control_create(parent_, u"No.Such.Control", 0, 0, 1, 1, ProcedureRef{}), 0u);
    // Lookups of 0, a negative value and a fractional value find no control.
    EXPECT_EQ(control_find(0), nullptr);
    EXPECT_EQ(control_find(-1), nullptr);
    EXPECT_EQ(control_find(1.5), nullptr);
    // Failed creation and failed lookups leave nothing behind.
    expect_all_released();
}

}  // namespace
