// The test control: ZAL.TestControl, a control with a window of its own
// that paints a captioned panel, has properties and methods, fires the
// standard mouse, key and click events and one event of its own, and
// keeps a log of the calls its container made. ZAL.TestControlSiteFirst
// asks for its client site before its initialisation; ZAL.TestControlInvisible
// is invisible at run time and has no events. TestControlLiveObjects()
// answers how many of the controls are alive, for reference-count audits.
#include <map>
#include <string>

#include "com/com_ole.h"
#include "com/servers/server_entry.h"
#include "ui/hosted_window.h"

using namespace zal::com;
using namespace zal::com::kit;
using namespace zal::com::declare;

namespace {

// Passed to every control. TestControlLiveObjects and the LiveObjects property both read it.
std::atomic<long> g_live{0};

constexpr CLSID kClsid = make_guid(0x5A414C00, 0x0003, 0x4000, 0x80, 0x00, 0, 0, 0, 0, 0xAC, 0x01);
constexpr CLSID kSiteFirstClsid = make_guid(0x5A414C00, 0x0003, 0x4000, 0x80, 0x00, 0, 0, 0, 0, 0xAC, 0x02);
constexpr CLSID kInvisibleClsid = make_guid(0x5A414C00, 0x0003, 0x4000, 0x80, 0x00, 0, 0, 0, 0, 0xAC, 0x03);
constexpr IID kIid = make_guid(0x5A414C00, 0x0003, 0x4000, 0x80, 0x00, 0, 0, 0, 0, 0xAC, 0x10);
constexpr IID kEventsIid = make_guid(0x5A414C00, 0x0003, 0x4000, 0x80, 0x00, 0, 0, 0, 0, 0xAC, 0x11);
constexpr GUID kLibId = make_guid(0x5A414C00, 0x0003, 0x4000, 0x80, 0x00, 0, 0, 0, 0, 0xAC, 0x00);
// Registered by make_control with control_window_proc as its procedure.
constexpr const char* kWindowClass = "ZALTestControl";

enum Id : DISPID {
    ID_FIRE_CLICK = 1, ID_FIRE_MOUSE, ID_FIRE_KEY, ID_FIRE_KEYPRESS, ID_FIRE_CHANGED, ID_AMBIENT, ID_AMBIENT_TYPE,
    ID_CAPTION = 20, ID_BACKCOLOR, ID_LOG, ID_CLICKS, ID_LIVE, ID_EXTENT, ID_RECT, ID_WINDOW,
    // The negative ids are the stock event DISPIDs of OLE controls, so containers bind these
    // events by number. Changed is the only custom event.
    EV_CLICK = -600, EV_DBLCLICK = -601, EV_KEYDOWN = -602, EV_KEYPRESS = -603, EV_KEYUP = -604,
    EV_MOUSEDOWN = -605, EV_MOUSEMOVE = -606, EV_MOUSEUP = -607, EV_CHANGED = 1,
};

// Compared with the message numbers that control_window_proc receives for the control's window.
constexpr uint32_t WM_DESTROY = 0x02, WM_PAINT = 0x0F, WM_ERASEBKGND = 0x14, WM_KEYDOWN = 0x100,
                   WM_KEYUP = 0x101, WM_CHAR = 0x102, WM_MOUSEMOVE = 0x200, WM_LBUTTONDOWN = 0x201,
                   WM_LBUTTONUP = 0x202, WM_LBUTTONDBLCLK = 0x203;

// The control interface is type 0, matching the index the constructor passes, and the event
// interface is type 1. The coclass refers to both by those positions, so the types list must keep
// this order.
std::shared_ptr<const LibraryTable> make_library() {
    auto lib = std::make_shared<LibraryTable>();
    lib->guid = kLibId;
    lib->name = u"ZalTestControlLib";
    TypeTable control;
    control.guid = kIid;
    control.name = u"ITestControl";
    control.kind = TKIND_DISPATCH;
    control.funcs = {
        fn(u"FireClick", ID_FIRE_CLICK, VT_I4, {}),
        fn(u"FireMouse", ID_FIRE_MOUSE, VT_I4,
               {p(u"event", VT_I4), p(u"button", VT_I2), p(u"shift", VT_I2), p(u"x", VT_I4), p(u"y", VT_I4)}),
        fn(u"FireKey", ID_FIRE_KEY, VT_I4, {p(u"event", VT_I4), p(u"key", VT_I2), p(u"shift", VT_I2)}),
        fn(u"FireKeyPress", ID_FIRE_KEYPRESS, VT_I4, {p(u"ascii", VT_I2)}),
        fn(u"FireChanged", ID_FIRE_CHANGED, VT_I4, {p(u"code", VT_I4), p(u"text", VT_BSTR), p(u"value", VT_R8)}),
        fn(u"Ambient", ID_AMBIENT, VT_VARIANT, {p(u"id", VT_I4)}),
        fn(u"AmbientType", ID_AMBIENT_TYPE, VT_I4, {p(u"id", VT_I4)}),
        fn(u"Caption", ID_CAPTION, VT_BSTR, {}, INVOKE_PROPERTYGET),
        fn(u"Caption", ID_CAPTION, VT_VOID, {p(u"value", VT_BSTR)}, INVOKE_PROPERTYPUT),
        fn(u"BackColor", ID_BACKCOLOR, VT_I4, {}, INVOKE_PROPERTYGET),
        fn(u"BackColor", ID_BACKCOLOR, VT_VOID, {p(u"value", VT_I4)}, INVOKE_PROPERTYPUT),
        fn(u"Log", ID_LOG, VT_BSTR, {}, INVOKE_PROPERTYGET),
        fn(u"Log", ID_LOG, VT_VOID, {p(u"value", VT_BSTR)}, INVOKE_PROPERTYPUT),
        fn(u"Clicks", ID_CLICKS, VT_I4, {}, INVOKE_PROPERTYGET),
        fn(u"LiveObjects", ID_LIVE, VT_I4, {}, INVOKE_PROPERTYGET),
        fn(u"Extent", ID_EXTENT, VT_BSTR, {}, INVOKE_PROPERTYGET),
        fn(u"Rect", ID_RECT, VT_BSTR, {}, INVOKE_PROPERTYGET),
        fn(u"Window", ID_WINDOW, VT_I4, {}, INVOKE_PROPERTYGET),
    };
    TypeTable events;
    events.guid = kEventsIid;
    events.name = u"ITestControlEvents";
    events.kind = TKIND_DISPATCH;
    const std::vector<ParamTable> mouse = {p(u"button", VT_I2), p(u"shift", VT_I2), p(u"x", VT_I4), p(u"y", VT_I4)};
    // KeyDown, KeyUp and KeyPress take the key by reference, so a handler may change it. fire_key
    // and fire_keypress pass the address of a local for this.
    const std::vector<ParamTable> key = {p(u"keycode", VT_BYREF | VT_I2), p(u"shift", VT_I2)};
    events.funcs = {
        fn(u"Click", EV_CLICK, VT_VOID, {}),
        fn(u"DblClick", EV_DBLCLICK, VT_VOID, {}),
        fn(u"KeyDown", EV_KEYDOWN, VT_VOID, key),
        fn(u"KeyPress", EV_KEYPRESS, VT_VOID, {p(u"keyascii", VT_BYREF | VT_I2)}),
        fn(u"KeyUp", EV_KEYUP, VT_VOID, key),
        fn(u"MouseDown", EV_MOUSEDOWN, VT_VOID, mouse),
        fn(u"MouseMove", EV_MOUSEMOVE, VT_VOID, mouse),
        fn(u"MouseUp", EV_MOUSEUP, VT_VOID, mouse),
        fn(u"Changed", EV_CHANGED, VT_VOID, {p(u"code", VT_I4), p(u"text", VT_BSTR), p(u"value", VT_R8)}),
    };
    TypeTable coclass;
    coclass.guid = kClsid;
    coclass.name = u"TestControl";
    coclass.kind = TKIND_COCLASS;
    // The second entry marks the events interface as the default source, which containers use to
    // find the events to connect.
    coclass.impls = {{0, IMPLTYPEFLAG_FDEFAULT}, {1, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE}};
    lib->types = {control, events, coclass};
    return lib;
}

const std::shared_ptr<const LibraryTable>& control_library() {
    static const std::shared_ptr<const LibraryTable> lib = make_library();
    return lib;
}

// Joins numbers with commas: numbers({10, 20}) gives "10,20". The digits, minus sign and comma are
// ASCII, so widening each char to char16_t is exact.
std::u16string numbers(std::initializer_list<int32_t> values) {
    std::string s;
    for (int32_t v : values) s += (s.empty() ? "" : ",") + std::to_string(v);
    return std::u16string(s.begin(), s.end());
}

class TestControl;
// Maps each live control window to its control. activate adds entries; destroy_window and
// WM_DESTROY remove them.
std::map<uint32_t, TestControl*>& windows() {
    static std::map<uint32_t, TestControl*> map;
    return map;
}
intptr_t control_window_proc(uint32_t window, uint32_t message, uintptr_t wparam, intptr_t lparam);

class TestControl final : public DispatchObject,
                          public IConnectionPointContainer,
                          public IOleObject,
                          public IOleInPlaceObject,
                          public IOleInPlaceActiveObject,
                          public IViewObject,
                          public IPersistStreamInit {
public:
    // misc is what GetMiscStatus reports. When events is false, the control does not answer
    // IConnectionPointContainer.
    TestControl(uint32_t misc, bool events)
        : DispatchObject(control_library(), 0, g_live), events_(this, kEventsIid), misc_(misc), has_events_(events) {}
    ~TestControl() override {
        // The window goes first, so no message reaches the control while its interfaces are being
        // released.
        destroy_window();
        events_.drop_all();
        release(frame_);
        release(in_place_site_);
        release(advise_sink_);
        release(client_site_);
    }

    // Routes the IUnknown of every inherited interface to the DispatchObject, so all interfaces
    // share one reference count.
    HRESULT QueryInterface(const IID& iid, void** out) override { return DispatchObject::QueryInterface(iid, out); }
    ULONG AddRef() override { return DispatchObject::AddRef(); }
    ULONG Release() override { return DispatchObject::Release(); }

    // IConnectionPointContainer
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** out) override {
        if (!out) return E_POINTER;
        *out = new SingleEnum(&events_);
        return S_OK;
    }
    HRESULT FindConnectionPoint(const IID& iid, IConnectionPoint** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!(iid == kEventsIid)) return CONNECT_E_NOCONNECTION;
        // The caller receives a counted reference to the connection point and must release it.
        events_.AddRef();
        *out = &events_;
        return S_OK;
    }

    // IOleObject
    HRESULT SetClientSite(IOleClientSite* site) override {
        // Each site change is logged, so tests can check the order of container calls.
        log(site ? u"SetClientSite" : u"SetClientSite(none)");
        // The new site is held before the old one is released, so passing the current site again
        // does not free it.
        if (site) site->AddRef();
        release(client_site_);
        client_site_ = site;
        return S_OK;
    }
    HRESULT GetClientSite(IOleClientSite** out) override {
        if (!out) return E_POINTER;
        if (client_site_) client_site_->AddRef();
        *out = client_site_;
        return S_OK;
    }
    HRESULT SetHostNames(const char16_t* app, const char16_t*) override {
        log(u"SetHostNames(" + std::u16string(app ? app : u"") + u")");
        return S_OK;
    }
    HRESULT Close(uint32_t) override {
        log(u"Close");
        // Leaves in-place activation before notifying the advise sink that the object closed.
        InPlaceDeactivate();
        if (advise_sink_) advise_sink_->OnClose();
        return S_OK;
    }
    HRESULT SetMoniker(uint32_t, void*) override { return E_NOTIMPL; }
    HRESULT GetMoniker(uint32_t, uint32_t, void** out) override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT InitFromData(void*, int32_t, uint32_t) override { return E_NOTIMPL; }
    HRESULT GetClipboardData(uint32_t, void** out) override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT DoVerb(int32_t verb, WindowMessage*, IOleClientSite* site, int32_t, WindowHandle parent,
                   const RECT* rect) override {
        log(u"DoVerb(" + numbers({verb}) + u")");
        switch (verb) {
        // Only in-place activation, show and hide are supported; other verbs return E_NOTIMPL.
        case OLEIVERB_INPLACEACTIVATE: return activate(site, parent, rect);
        case OLEIVERB_SHOW: {
            HRESULT hr = activate(site, parent, rect);
            if (failed(hr)) return hr;
            zalwin_show(window_, 1);
            // UI activation is reported to the site only once, until UIDeactivate clears the flag.
            if (in_place_site_ && !ui_active_) {
                ui_active_ = true;
                in_place_site_->OnUIActivate();
            }
            if (client_site_) client_site_->ShowObject();
            return S_OK;
        }
        case OLEIVERB_HIDE:
            zalwin_show(window_, 0);
            return S_OK;
        default: return E_NOTIMPL;
        }
    }
    HRESULT EnumVerbs(void** out) override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT Update() override { return S_OK; }
    HRESULT IsUpToDate() override { return S_OK; }
    HRESULT GetUserClassID(CLSID* out) override {
        if (!out) return E_POINTER;
        *out = kClsid;
        return S_OK;
    }
    HRESULT GetUserType(uint32_t, char16_t** out) override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    // Only the content aspect is kept. Any other aspect fails without changing or logging the
    // extent.
    HRESULT SetExtent(uint32_t aspect, SIZEL* size) override {
        if (!size) return E_INVALIDARG;
        if (aspect != DVASPECT_CONTENT) return E_FAIL;
        extent_ = *size;
        log(u"SetExtent(" + numbers({size->cx, size->cy}) + u")");
        return S_OK;
    }
    HRESULT GetExtent(uint32_t aspect, SIZEL* size) override {
        if (!size) return E_INVALIDARG;
        if (aspect != DVASPECT_CONTENT) return E_FAIL;
        *size = extent_;
        return S_OK;
    }
    // Only one sink is held, with cookie 1 every time. A second Advise replaces the first sink.
    HRESULT Advise(IAdviseSink* sink, uint32_t* cookie) override {
        if (!sink || !cookie) return E_INVALIDARG;
        log(u"Advise");
        sink->AddRef();
        release(advise_sink_);
        advise_sink_ = sink;
        *cookie = 1;
        return S_OK;
    }
    HRESULT Unadvise(uint32_t cookie) override {
        // Only cookie 1 with a sink still held can be removed.
        if (cookie != 1 || !advise_sink_) return OLE_E_NOCONNECTION;
        log(u"Unadvise");
        release(advise_sink_);
        return S_OK;
    }
    HRESULT EnumAdvise(void** out) override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetMiscStatus(uint32_t, uint32_t* status) override {
        if (!status) return E_INVALIDARG;
        *status = misc_;
        return S_OK;
    }
    HRESULT SetColorScheme(void*) override { return E_NOTIMPL; }

    // IOleWindow, IOleInPlaceObject, IOleInPlaceActiveObject
    HRESULT GetWindow(WindowHandle* out) override {
        if (!out) return E_INVALIDARG;
        *out = window_;
        // With no window, that is when not active in place, the handle is 0 and the call fails.
        return window_ ? S_OK : E_FAIL;
    }
    HRESULT ContextSensitiveHelp(int32_t) override { return S_OK; }
    HRESULT InPlaceDeactivate() override {
        // Does nothing unless the control is active in place.
        if (!in_place_site_) return S_OK;
        log(u"InPlaceDeactivate");
        // Teardown order is UI state, window, frame, then site.
        UIDeactivate();
        destroy_window();
        if (frame_) frame_->SetActiveObject(nullptr, nullptr);
        release(frame_);
        IOleInPlaceSite* site = in_place_site_;
        // The field is cleared before OnInPlaceDeactivate, so a site that calls back into
        // InPlaceDeactivate returns at the first check.
        in_place_site_ = nullptr;
        site->OnInPlaceDeactivate();
        site->Release();
        return S_OK;
    }
    HRESULT UIDeactivate() override {
        if (!ui_active_) return S_OK;
        // The flag is cleared before notifying the site, so a nested UIDeactivate from the site
        // returns early.
        ui_active_ = false;
        if (in_place_site_) in_place_site_->OnUIDeactivate(0);
        return S_OK;
    }
    HRESULT SetObjectRects(const RECT* position, const RECT*) override {
        if (!position) return E_INVALIDARG;
        // The rectangle is kept even with no window yet. activate later places the window there.
        rect_ = *position;
        log(u"SetObjectRects(" + numbers({rect_.left, rect_.top, rect_.right, rect_.bottom}) + u")");
        if (window_) zalwin_move(window_, rect_.left, rect_.top, rect_.right - rect_.left, rect_.bottom - rect_.top);
        return S_OK;
    }
    HRESULT ReactivateAndUndo() override { return E_NOTIMPL; }
    // S_FALSE tells the container that no keystroke is handled as an accelerator.
    HRESULT TranslateAccelerator(WindowMessage*) override { return S_FALSE; }
    HRESULT OnFrameWindowActivate(int32_t) override { return S_OK; }
    HRESULT OnDocWindowActivate(int32_t) override { return S_OK; }
    HRESULT ResizeBorder(const RECT*, IOleInPlaceUIWindow*, int32_t) override { return S_OK; }
    HRESULT EnableModeless(int32_t) override { return S_OK; }

    // IViewObject
    HRESULT Draw(uint32_t aspect, int32_t, void*, void*, uint32_t, uint32_t draw_dc, const RECT* bounds,
                 const RECT*, int32_t (*)(uintptr_t), uintptr_t) override {
        // Paints into the container's drawing context at the given bounds. It uses the same
        // routine as WM_PAINT.
        if (aspect != DVASPECT_CONTENT) return E_FAIL;
        if (!bounds) return E_INVALIDARG;
        log(u"Draw");
        paint(draw_dc, *bounds);
        return S_OK;
    }
    HRESULT GetColorSet(uint32_t, int32_t, void*, void*, uint32_t, void** palette) override {
        if (palette) *palette = nullptr;
        return S_FALSE;
    }
    HRESULT Freeze(uint32_t, int32_t, void*, uint32_t*) override { return E_NOTIMPL; }
    HRESULT Unfreeze(uint32_t) override { return E_NOTIMPL; }
    HRESULT SetAdvise(uint32_t, uint32_t, IAdviseSink*) override { return E_NOTIMPL; }
    HRESULT GetAdvise(uint32_t*, uint32_t*, IAdviseSink** sink) override {
        if (sink) *sink = nullptr;
        return E_NOTIMPL;
    }

    // IPersistStreamInit
    HRESULT GetClassID(CLSID* out) override { return GetUserClassID(out); }
    HRESULT IsDirty() override { return S_FALSE; }
    HRESULT Load(void*) override { return E_NOTIMPL; }
    HRESULT Save(void*, int32_t) override { return E_NOTIMPL; }
    HRESULT GetSizeMax(uint64_t* size) override {
        // Save is not implemented, so no stream space is asked for.
        if (size) *size = 0;
        return S_OK;
    }
    HRESULT InitNew() override {
        log(u"InitNew");
        return S_OK;
    }

    // The control's window.
    intptr_t on_message(uint32_t window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
        // Coordinates are the signed low and high 16 bits of lparam, so points left of or above
        // the window come out negative. For example, 0x0014FFFE gives x -2 and y 20.
        const int16_t x = static_cast<int16_t>(lparam & 0xFFFF);
        const int16_t y = static_cast<int16_t>((lparam >> 16) & 0xFFFF);
        // Bit 0x04 of wparam is reported as shift 1. Mouse messages have no other shift state.
        const int16_t shift = (wparam & 0x04) ? 1 : 0;
        switch (message) {
        // A nonzero result marks the background as erased. Painting fills the whole client area
        // anyway.
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: {
            uint32_t dc = zalwin_begin_paint(window);
            if (!dc) return 0;
            int w = 0, h = 0;
            zalwin_client_size(window, &w, &h);
            paint(dc, RECT{0, 0, w, h});
            zalwin_end_paint(window, dc);
            return 0;
        }
        case WM_LBUTTONDOWN:
            // Taking focus on a click makes later key messages go to this window.
            zalwin_set_focus(window);
            // The count rises before the events, so a Click handler reading Clicks sees the new
            // value. Click is fired on button down, not on release.
            ++clicks_;
            fire_mouse(EV_MOUSEDOWN, 1, shift, x, y);
            fire(EV_CLICK, nullptr, 0);
            return 0;
        case WM_LBUTTONDBLCLK: fire(EV_DBLCLICK, nullptr, 0); return 0;
        case WM_LBUTTONUP: fire_mouse(EV_MOUSEUP, 1, shift, x, y); return 0;
        case WM_MOUSEMOVE: fire_mouse(EV_MOUSEMOVE, (wparam & 0x01) ? 1 : 0, shift, x, y); return 0;
        case WM_KEYDOWN:
        // Key events always report shift 0. The key code is wparam truncated to 16 bits.
        case WM_KEYUP: fire_key(message == WM_KEYDOWN ? EV_KEYDOWN : EV_KEYUP, static_cast<int16_t>(wparam), 0); return 0;
        case WM_CHAR: fire_keypress(static_cast<int16_t>(wparam)); return 0;
        case WM_DESTROY:
            windows().erase(window);
            // Clears window_ only when the destroyed window is this control's, so destroy_window
            // and InPlaceDeactivate later see no window.
            if (window == window_) window_ = 0;
            return zalwin_default_proc(window, message, wparam, lparam);
        default: return zalwin_default_proc(window, message, wparam, lparam);
        }
    }

protected:
    HRESULT query_extra(const IID& iid, void** out) override {
        void* p = nullptr;
        // The invisible variant has no events and so answers E_NOINTERFACE here.
        if (iid == IID_IConnectionPointContainer && has_events_) p = static_cast<IConnectionPointContainer*>(this);
        else if (iid == IID_IOleObject) p = static_cast<IOleObject*>(this);
        else if (iid == IID_IOleInPlaceObject || iid == IID_IOleWindow) p = static_cast<IOleInPlaceObject*>(this);
        else if (iid == IID_IOleInPlaceActiveObject) p = static_cast<IOleInPlaceActiveObject*>(this);
        else if (iid == IID_IViewObject) p = static_cast<IViewObject*>(this);
        else if (iid == IID_IPersistStreamInit) p = static_cast<IPersistStreamInit*>(this);
        if (!p) return E_NOINTERFACE;
        *out = p;
        // The caller receives a counted reference, as with DispatchObject's own interfaces.
        AddRef();
        return S_OK;
    }

    HRESULT call(const FuncTable& m, Call& c) override {
        VARIANT* r = c.result;
        const bool put = m.kind == INVOKE_PROPERTYPUT;
        switch (m.id) {
        // The firing methods return the HRESULT of the firing as their value, so the call itself
        // succeeds even when a sink fails.
        case ID_FIRE_CLICK: set_i4(r, fire(EV_CLICK, nullptr, 0)); return S_OK;
        case ID_FIRE_MOUSE:
            set_i4(r, fire_mouse(int_of(c.arg(0)), static_cast<int16_t>(int_of(c.arg(1))),
                                 static_cast<int16_t>(int_of(c.arg(2))), int_of(c.arg(3)), int_of(c.arg(4))));
            return S_OK;
        case ID_FIRE_KEY:
            set_i4(r, fire_key(int_of(c.arg(0)), static_cast<int16_t>(int_of(c.arg(1))),
                               static_cast<int16_t>(int_of(c.arg(2)))));
            return S_OK;
        case ID_FIRE_KEYPRESS: set_i4(r, fire_keypress(static_cast<int16_t>(int_of(c.arg(0))))); return S_OK;
        case ID_FIRE_CHANGED: {
            // Event arguments are stored last first, so args[2] holds code and args[0] holds
            // value.
            VARIANT args[3]{};   // last first
            args[0].vt = VT_R8;
            args[0].dblVal = number_of(c.arg(2));
            args[1].vt = VT_BSTR;
            args[1].bstrVal = bstr_from(text_of(c.arg(1)));
            args[2].vt = VT_I4;
            args[2].lVal = int_of(c.arg(0));
            HRESULT hr = fire(EV_CHANGED, args, 3);
            // Only the BSTR needs freeing. The firing borrows these VARIANTs and does not take
            // them over.
            zalcom_variant_clear(&args[1]);
            set_i4(r, hr);
            return S_OK;
        }
        case ID_AMBIENT:
        case ID_AMBIENT_TYPE: {
            VARIANT v{};
            HRESULT hr = ambient(int_of(c.arg(0)), v);
            // AmbientType returns the VARIANT type of the ambient, or the failing HRESULT. Ambient
            // returns the value itself, or the failing HRESULT as an integer.
            if (m.id == ID_AMBIENT_TYPE) set_i4(r, failed(hr) ? hr : v.vt);
            else if (failed(hr)) set_i4(r, hr);
            else if (r) zalcom_variant_copy(r, &v);
            zalcom_variant_clear(&v);
            return S_OK;
        }
        case ID_CAPTION:
            if (put) {
                caption_ = text_of(c.arg(0));
                // Caption and BackColor changes ask for a repaint, so the window shows the new
                // value.
                zalwin_invalidate(window_);
            } else {
                set_text(r, caption_);
            }
            return S_OK;
        case ID_BACKCOLOR:
            if (put) {
                back_color_ = static_cast<uint32_t>(int_of(c.arg(0)));
                zalwin_invalidate(window_);
            } else {
                set_i4(r, static_cast<int32_t>(back_color_));
            }
            return S_OK;
        case ID_LOG:
            // Writing Log replaces the whole log, so a test can clear it before checking a
            // sequence.
            if (put) log_ = text_of(c.arg(0));
            else set_text(r, log_);
            return S_OK;
        case ID_CLICKS: set_i4(r, clicks_); return S_OK;
        case ID_LIVE: set_i4(r, static_cast<int32_t>(g_live.load())); return S_OK;
        case ID_EXTENT: set_text(r, numbers({extent_.cx, extent_.cy})); return S_OK;
        case ID_RECT: set_text(r, numbers({rect_.left, rect_.top, rect_.right, rect_.bottom})); return S_OK;
        case ID_WINDOW: set_i4(r, static_cast<int32_t>(window_)); return S_OK;
        default: return DISP_E_MEMBERNOTFOUND;
        }
    }

private:
    // Entries are separated by one space. A session might read "SetClientSite InitNew DoVerb(-5)
    // SetObjectRects(0,0,100,50)".
    void log(std::u16string_view entry) {
        if (!log_.empty()) log_ += u' ';
        log_ += entry;
    }

    // Activation in place: the window is made inside the site's window at
    // the rectangle given by the container.
    HRESULT activate(IOleClientSite* site, WindowHandle parent, const RECT* rect) {
        // A control that already has a window is treated as active, and the call succeeds.
        if (window_) return S_OK;
        // A site passed to DoVerb takes precedence over the one given through SetClientSite.
        IOleClientSite* from = site ? site : client_site_;
        if (!from) return E_INVALIDARG;
        IOleInPlaceSite* ips = nullptr;
        if (failed(from->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&ips))) || !ips)
            return E_NOINTERFACE;
        // Only S_OK allows activation; S_FALSE from the site refuses it.
        if (ips->CanInPlaceActivate() != S_OK) {
            ips->Release();
            return E_FAIL;
        }
        ips->OnInPlaceActivate();
        WindowHandle host = 0;
        // The window's parent is the site's window, or the parent from DoVerb when the site gives
        // none.
        if (failed(ips->GetWindow(&host)) || !host) host = parent;
        IOleInPlaceFrame* frame = nullptr;
        IOleInPlaceUIWindow* document = nullptr;
        RECT position{}, clip{};
        OLEINPLACEFRAMEINFO info{};
        info.size = sizeof info;
        // The frame from the window context is kept for SetActiveObject. The document window is
        // released at once because it is not used.
        if (succeeded(ips->GetWindowContext(&frame, &document, &position, &clip, &info))) {
            if (document) document->Release();
        } else {
            position = rect ? *rect : RECT{};
        }
        // A rectangle from an earlier SetObjectRects with positive width overrides both the
        // context position and the DoVerb rectangle.
        if (rect_.right > rect_.left) position = rect_;
        window_ = zalwin_create_child(kWindowClass, host, position.left, position.top,
                                      position.right - position.left, position.bottom - position.top);
        if (window_) windows()[window_] = this;
        // The reference QueryInterface returned becomes the control's reference to the site.
        in_place_site_ = ips;
        frame_ = frame;
        if (frame_) frame_->SetActiveObject(static_cast<IOleInPlaceActiveObject*>(this), u"TestControl");
        return window_ ? S_OK : E_FAIL;
    }

    void destroy_window() {
        if (!window_) return;
        // window_ is cleared and the map entry removed before destroying. A WM_DESTROY sent during
        // zalwin_destroy then finds no control and goes to the default procedure.
        uint32_t w = window_;
        window_ = 0;
        windows().erase(w);
        zalwin_destroy(w);
    }

    // Layers, in order: the background, a 6-pixel strip along the top, an outline, click marks,
    // and the caption below the strip.
    void paint(uint32_t dc, const RECT& r) {
        zalwin_fill(dc, r.left, r.top, r.right, r.bottom, back_color_);
        zalwin_fill(dc, r.left, r.top, r.right, r.top + 6, 0x800000);
        zalwin_frame(dc, r.left, r.top, r.right, r.bottom, 0x800000);
        // One mark per click along the bottom edge.
        for (int i = 0; i < clicks_ && i < 20; ++i) {
            int x = r.left + 4 + i * 6;
            zalwin_fill(dc, x, r.bottom - 8, x + 4, r.bottom - 4, 0x0000C0);
        }
        zalwin_text(dc, r.left, r.top + 6, r.right, r.bottom, caption_.data(),
                    static_cast<uint32_t>(caption_.size()), 0x000000);
    }

    // Fires one event on the connected sinks; the control stays alive
    // through it, whatever the handler does.
    HRESULT fire(DISPID id, VARIANT* args_last_first, uint32_t count) {
        AddRef();
        // Returns what the connection point reports for the sinks.
        HRESULT hr = events_.fire(id, args_last_first, count);
        Release();
        return hr;
    }
    HRESULT fire_mouse(DISPID id, int16_t button, int16_t shift, int32_t x, int32_t y) {
        VARIANT args[4]{};
        // Arguments are reversed: button is args[3], then shift, x, and y in args[0].
        args[3].vt = args[2].vt = VT_I2;
        args[3].iVal = button;
        args[2].iVal = shift;
        args[1].vt = args[0].vt = VT_I4;
        args[1].lVal = x;
        args[0].lVal = y;
        return fire(id, args, 4);
    }
    HRESULT fire_key(DISPID id, int16_t key, int16_t shift) {
        VARIANT args[2]{};
        args[1].vt = VT_BYREF | VT_I2;
        // The handler sees this local key by reference. Any change it makes is discarded when the
        // function returns.
        args[1].piVal = &key;
        args[0].vt = VT_I2;
        args[0].iVal = shift;
        return fire(id, args, 2);
    }
    HRESULT fire_keypress(int16_t ascii) {
        VARIANT arg{};
        arg.vt = VT_BYREF | VT_I2;
        arg.piVal = &ascii;
        return fire(EV_KEYPRESS, &arg, 1);
    }

    HRESULT ambient(DISPID id, VARIANT& out) {
        // Ambients are read from the client site's IDispatch. Without a site, the call fails with
        // E_FAIL.
        if (!client_site_) return E_FAIL;
        IDispatch* d = nullptr;
        if (failed(client_site_->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d))) || !d)
            return E_NOINTERFACE;
        DISPPARAMS none{};
        // Ambients are read as property gets with no arguments and no exception information.
        HRESULT hr = d->Invoke(id, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, &out, nullptr, nullptr);
        d->Release();
        return hr;
    }

    // The one connection point the control offers for its events.
    ConnectionPoint events_;
    uint32_t misc_;
    bool has_events_;
    // Counted references, released in the destructor or when replaced.
    IOleClientSite* client_site_ = nullptr;
    IAdviseSink* advise_sink_ = nullptr;
    IOleInPlaceSite* in_place_site_ = nullptr;
    // Set only while active in place, and told of the active object on activation and on
    // deactivation.
    IOleInPlaceFrame* frame_ = nullptr;
    bool ui_active_ = false;
    uint32_t window_ = 0;
    // Empty until SetObjectRects. activate uses it only when its width is positive.
    RECT rect_{};
    SIZEL extent_{2540, 1270};
    std::u16string caption_ = u"Test control";
    uint32_t back_color_ = 0xC0FFFF;
    // Counted on left-button down only. The firing methods do not change it.
    int32_t clicks_ = 0;
    std::u16string log_;
};

// Messages for windows not in the map, including those arriving after removal, go to the default
// procedure.
intptr_t control_window_proc(uint32_t window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    auto it = windows().find(window);
    if (it == windows().end()) return zalwin_default_proc(window, message, wparam, lparam);
    TestControl* control = it->second;
    // Holds the control for the length of the message, so a handler that releases the last
    // reference cannot destroy it mid-message.
    control->AddRef();
    intptr_t result = control->on_message(window, message, wparam, lparam);
    control->Release();
    return result;
}

IUnknown* make_control(uint32_t misc, bool events) {
    // The window class is registered before each control is made. If registration fails, no object
    // is returned.
    if (!zalwin_register_class(kWindowClass, control_window_proc)) return nullptr;
    return static_cast<IDispatch*>(new TestControl(misc, events));
}

// All three register as controls. The site-first variant asks for its client site before
// initialisation; the invisible one is invisible at run time and has no events.
const ServerClass kClasses[] = {
    {kClsid, "ZAL.TestControl", true, []() { return make_control(0, true); }},
    {kSiteFirstClsid, "ZAL.TestControlSiteFirst", true,
     []() { return make_control(OLEMISC_SETCLIENTSITEFIRST, true); }},
    {kInvisibleClsid, "ZAL.TestControlInvisible", true,
     []() { return make_control(OLEMISC_INVISIBLEATRUNTIME, false); }},
};

}  // namespace

// Exports class lookup, registration and unregistration over the three control classes.
ZAL_SERVER_ENTRY_POINTS(kClasses)

ZAL_SERVER_EXPORT long TestControlLiveObjects() { return g_live.load(); }
