/*
 * Implements the host side of a hosted control: one reference-counted object that answers as
 * client site, in-place site, frame, item container, command target, document site, advise sink,
 * control site and ambient-property dispatch. QueryInterface hands out the matching base pointer,
 * each with a reference added through hand_out. The control's notifications only set state flags
 * (in_place_active, ui_active, in_place_locked) or forward to the held in-place object and active
 * object. close() must run once before the host lets go: it unadvises events, detaches the sink,
 * drops every held interface and drops the host's own two references last, since either may delete
 * the site.
 */
#include "com/control_site.h"

#include "com/com_support.h"
#include "com/control_event_sink.h"
#include "platform/gdi.h"

namespace zal::com {

namespace {

// Number of sites not yet deleted, reported by ControlSite::live.
std::atomic<long> g_live_sites{0};

// Ambient property ids.
constexpr DISPID AMBIENT_BACKCOLOR = -701, AMBIENT_FORECOLOR = -704, AMBIENT_LOCALEID = -705,
                 AMBIENT_MESSAGEREFLECT = -706, AMBIENT_USERMODE = -709, AMBIENT_SHOWGRABHANDLES = -711,
                 AMBIENT_SHOWHATCHING = -712, AMBIENT_DISPLAYASDEFAULT = -713, AMBIENT_APPEARANCE = -716;

// Each successful hand-out adds a reference that the receiver owns and must release.
template <typename T>
HRESULT hand_out(T* p, void** out) {
    p->AddRef();
    *out = p;
    return S_OK;
}

}  // namespace

// New sites start with the gdi text and window colours, which the ambient forecolour and
// backcolour requests return.
ControlSite::ControlSite(uint32_t handle_, WindowHandle parent_, ProcedureRef procedure_)
    : handle(handle_), parent(parent_), procedure(procedure_), fore_color(gdi::kColorText),
      back_color(gdi::kColorWindow) {
    g_live_sites.fetch_add(1);
}

ControlSite::~ControlSite() { g_live_sites.fetch_sub(1); }

long ControlSite::live() { return g_live_sites.load(); }

HRESULT ControlSite::QueryInterface(const IID& iid, void** out) {
    // A null out pointer fails; otherwise *out is cleared first, so an unknown iid leaves it null.
    if (!out) return E_FAIL;
    *out = nullptr;
    // IUnknown is answered through the IOleClientSite base, so every IUnknown request gets the
    // same pointer.
    if (iid == IID_IUnknown || iid == IID_IOleClientSite) return hand_out(static_cast<IOleClientSite*>(this), out);
    // Interfaces derived from one another share one base pointer.
    if (iid == IID_IOleInPlaceSiteEx || iid == IID_IOleInPlaceSite || iid == IID_IOleWindow)
        return hand_out(static_cast<IOleInPlaceSiteEx*>(this), out);
    if (iid == IID_IOleInPlaceFrame || iid == IID_IOleInPlaceUIWindow)
        return hand_out(static_cast<IOleInPlaceFrame*>(this), out);
    if (iid == IID_IOleItemContainer || iid == IID_IOleContainer || iid == IID_IParseDisplayName)
        return hand_out(static_cast<IOleItemContainer*>(this), out);
    if (iid == IID_IDispatch) return hand_out(static_cast<IDispatch*>(this), out);
    if (iid == IID_IOleCommandTarget) return hand_out(static_cast<IOleCommandTarget*>(this), out);
    if (iid == IID_IOleDocumentSite) return hand_out(static_cast<IOleDocumentSite*>(this), out);
    if (iid == IID_IAdviseSink) return hand_out(static_cast<IAdviseSink*>(this), out);
    if (iid == IID_IOleControlSite) return hand_out(static_cast<IOleControlSite*>(this), out);
    return E_NOINTERFACE;
}

ULONG ControlSite::AddRef() { return ++refs_; }

ULONG ControlSite::Release() {
    ULONG n = --refs_;
    // The object deletes itself when the last reference goes; the count is returned from a local,
    // never read from the deleted object.
    if (n == 0) delete this;
    return n;
}

void ControlSite::close() {
    // A second close does nothing.
    if (closed_) return;
    closed_ = true;
    // Events are unadvised before the connection point is released, so the control stops calling
    // the sink.
    if (events_point && events_cookie) events_point->Unadvise(events_cookie);
    events_cookie = 0;
    release(events_point);
    // The sink is detached before release, so an event arriving during teardown reaches no site.
    if (sink) sink->detach();
    release(sink);
    release(active_object);
    release(view);
    release(in_place);
    release(ole);
    release(unknown);
    release(type_dispatch);
    // With no control window, ShowObject no longer does anything.
    control_window = 0;
    // The host's two references go last: either may be the final one.
    IAdviseSink* advise = own_advise_sink;
    // The members are cleared before either Release, so a Release that deletes the site touches no
    // member afterwards.
    IOleClientSite* client = own_client_site;
    own_advise_sink = nullptr;
    own_client_site = nullptr;
    if (advise) advise->Release();
    if (client) client->Release();
}

// The parent's client area with its origin at 0,0; a 300 by 200 client area gives {0, 0, 300,
// 200}.
RECT ControlSite::parent_rect() const {
    ws::Rect r = ws::client_rect(parent);
    return RECT{0, 0, r.width(), r.height()};
}

// IOleClientSite

HRESULT ControlSite::GetMoniker(uint32_t, uint32_t, void** moniker) {
    // No moniker is offered: the out pointer is cleared and E_FAIL returned.
    if (moniker) *moniker = nullptr;
    return E_FAIL;
}

HRESULT ControlSite::GetContainer(IOleContainer** out) {
    // The container handed out is this site through its IOleItemContainer base.
    if (!out) return E_POINTER;
    return hand_out(static_cast<IOleItemContainer*>(this), reinterpret_cast<void**>(out));
}

HRESULT ControlSite::ShowObject() {
    if (control_window) ws::show_window(control_window, ws::SW_SHOW);
    return S_OK;
}

// IOleWindow, IOleInPlaceSite(Ex)

HRESULT ControlSite::GetWindow(WindowHandle* out) {
    // The window reported is the parent, not the control's own window.
    if (!out) return E_INVALIDARG;
    *out = parent;
    return S_OK;
}

HRESULT ControlSite::OnInPlaceActivate() {
    in_place_active = true;
    return S_OK;
}

HRESULT ControlSite::OnInPlaceActivateEx(int32_t* no_redraw, uint32_t) {
    // The control may always redraw: no_redraw is set to 0.
    if (no_redraw) *no_redraw = 0;
    in_place_active = true;
    return S_OK;
}

HRESULT ControlSite::OnUIActivate() {
    ui_active = true;
    return S_OK;
}

HRESULT ControlSite::OnUIDeactivate(int32_t) {
    ui_active = false;
    return S_OK;
}

HRESULT ControlSite::OnInPlaceDeactivate() {
    in_place_active = false;
    return S_OK;
}

HRESULT ControlSite::OnInPlaceDeactivateEx(int32_t) {
    in_place_active = false;
    return S_OK;
}

HRESULT ControlSite::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, RECT* position,
                                      RECT* clip, OLEINPLACEFRAMEINFO* info) {
    // Every out pointer is required, and frame and document are nulled before any check that can
    // fail.
    if (!frame || !document || !position || !clip || !info) return E_INVALIDARG;
    *frame = nullptr;
    *document = nullptr;
    // A closed site no longer stands for a frame.
    if (closed_ || !ws::is_window(parent)) return E_UNEXPECTED;
    // Frame and document are both this site, each handed out with its own reference.
    hand_out(static_cast<IOleInPlaceFrame*>(this), reinterpret_cast<void**>(frame));
    hand_out(static_cast<IOleInPlaceUIWindow*>(static_cast<IOleInPlaceFrame*>(this)),
             reinterpret_cast<void**>(document));
    *position = *clip = parent_rect();
    info->size = 20;
    info->is_mdi = 0;
    info->frame = parent;
    info->accelerators = nullptr;
    info->accelerator_count = 0;
    return S_OK;
}

HRESULT ControlSite::OnPosRectChange(const RECT* position) {
    if (!position) return E_INVALIDARG;
    // A new position is passed to the in-place object as both position and clip.
    if (in_place) in_place->SetObjectRects(position, position);
    return S_OK;
}

// IOleInPlaceUIWindow, IOleInPlaceFrame

HRESULT ControlSite::GetBorder(RECT* out) {
    if (!out) return E_INVALIDARG;
    // No toolbar space is ever offered.
    return INPLACE_E_NOTOOLSPACE;
}

HRESULT ControlSite::RequestBorderSpace(const RECT* widths) {
    if (!widths) return E_INVALIDARG;
    return INPLACE_E_NOTOOLSPACE;
}

HRESULT ControlSite::SetActiveObject(IOleInPlaceActiveObject* object, const char16_t*) {
    // The new object gains a reference before the old is released, so setting the same object
    // again keeps it alive.
    if (object) object->AddRef();
    release(active_object);
    // A closed site keeps nothing.
    if (closed_ && object) {
        // On a closed site the reference just taken is given back and active_object stays null.
        object->Release();
        object = nullptr;
    }
    active_object = object;
    return S_OK;
}

HRESULT ControlSite::TranslateAccelerator(WindowMessage* msg, uint16_t) {
    // Keys go to the active object, but S_FALSE is returned whatever it does.
    if (active_object && msg) active_object->TranslateAccelerator(msg);
    return S_FALSE;
}

// IOleItemContainer

HRESULT ControlSite::ParseDisplayName(void*, char16_t*, uint32_t*, void** moniker) {
    if (moniker) *moniker = nullptr;
    return E_NOTIMPL;
}

HRESULT ControlSite::EnumObjects(uint32_t, void** out) {
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

HRESULT ControlSite::GetObject(char16_t* item, uint32_t, void*, const IID&, void** out) {
    // Item names are checked, but no item is ever found.
    if (!item || !out) return E_INVALIDARG;
    *out = nullptr;
    return MK_E_NOOBJECT;
}

HRESULT ControlSite::GetObjectStorage(char16_t* item, void*, const IID&, void** out) {
    if (!item || !out) return E_INVALIDARG;
    *out = nullptr;
    return MK_E_NOOBJECT;
}

// A null name is rejected; every named item is reported as not running.
HRESULT ControlSite::IsRunning(char16_t* item) { return item ? MK_E_NOOBJECT : E_INVALIDARG; }

// IDispatch: ambient properties

HRESULT ControlSite::GetTypeInfo(uint32_t, LCID, ITypeInfo** out) {
    // The ambient properties have no type information.
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

HRESULT ControlSite::Invoke(DISPID id, const IID&, LCID, uint16_t flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                            uint32_t*) {
    // Calls other than property gets succeed without doing anything.
    if (!(flags & DISPATCH_PROPERTYGET)) return S_OK;
    if (!result) return E_INVALIDARG;
    auto answer = [result](VARTYPE vt, int32_t value) {
        // The result is cleared before filling, so whatever the caller left in it is freed.
        zalcom_variant_clear(result);
        result->vt = vt;
        // Booleans go in boolVal, everything else in lVal.
        if (vt == VT_BOOL) result->boolVal = static_cast<int16_t>(value);
        else result->lVal = value;
        return S_OK;
    };
    switch (id) {
    // Colours are returned as signed 32-bit values.
    case AMBIENT_BACKCOLOR: return answer(VT_I4, static_cast<int32_t>(back_color));
    case AMBIENT_FORECOLOR: return answer(VT_I4, static_cast<int32_t>(fore_color));
    case AMBIENT_LOCALEID: return answer(VT_I4, 0);
    case AMBIENT_MESSAGEREFLECT: return answer(VT_BOOL, 0);
    case AMBIENT_USERMODE: return answer(VT_BOOL, user_mode ? 1 : 0);
    case AMBIENT_SHOWGRABHANDLES:
    case AMBIENT_SHOWHATCHING:
    case AMBIENT_DISPLAYASDEFAULT:
    case AMBIENT_APPEARANCE: return answer(VT_BOOL, 1);
    // Any other ambient id is reported as not found.
    default: return DISP_E_MEMBERNOTFOUND;
    }
}

// IOleCommandTarget

HRESULT ControlSite::QueryStatus(const GUID*, uint32_t count, OLECMD* commands, void*) {
    // Every command is reported with flags 0; count must not exceed the commands passed.
    if (commands)
        for (uint32_t i = 0; i < count; ++i) commands[i].flags = 0;
    return S_OK;
}

// IOleDocumentSite

HRESULT ControlSite::ActivateMe(IOleDocumentView* view_given) {
    IOleDocumentView* v = view_given;
    // With no view given, the control is asked for IOleDocument and a view is created on this
    // site.
    if (!v && unknown) {
        IOleDocument* document = nullptr;
        if (succeeded(unknown->QueryInterface(IID_IOleDocument, reinterpret_cast<void**>(&document))) && document) {
            document->CreateView(static_cast<IOleInPlaceSiteEx*>(this), nullptr, 0, &v);
            document->Release();
        }
    }
    if (!v) return E_FAIL;
    v->SetInPlaceSite(static_cast<IOleInPlaceSiteEx*>(this));
    v->UIActivate(1);
    // Only a view created here is released; a view passed in stays the caller's.
    if (v != view_given) v->Release();
    return S_OK;
}

// IOleControlSite

HRESULT ControlSite::LockInPlaceActive(int32_t lock) {
    // A flag, not a count: one unlock clears any number of locks.
    in_place_locked = lock != 0;
    return S_OK;
}

HRESULT ControlSite::GetExtendedControl(IDispatch** out) {
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

HRESULT ControlSite::TransformCoords(void* himetric, void* container, uint32_t) {
    // Null pointers are rejected; valid ones still get E_NOTIMPL.
    if (!himetric || !container) return E_INVALIDARG;
    return E_NOTIMPL;
}

}  // namespace zal::com
