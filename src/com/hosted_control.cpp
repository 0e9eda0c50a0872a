/*
 * Creates, positions, draws and frees hosted controls, keeping each ControlSite in a process-wide
 * table keyed by a counter that only rises. control_create builds the site, creates the class
 * twice (as IUnknown and as IDispatch), sets the client site before or after InitNew as the
 * object's misc status asks, activates it in place, wraps its dispatch interface in an automation
 * object and connects its first event interface. control_free takes these steps back:
 * deactivation, unadvise, hide and close, both automation objects freed, then ControlSite::close.
 * Handles from the script side arrive as doubles and pass through handle_key before lookup.
 */
#include "com/hosted_control.h"

#include <algorithm>
#include <cstdint>
#include <map>

#include "com/automation_object.h"
#include "com/com_activation.h"
#include "com/control_event_sink.h"
#include "lib/handle_table.h"
#include "platform/gdi.h"
#include "ui/control_common.h"

namespace zal::com {

namespace {

// Sites by handle; last is the most recently issued handle, so handles start at 1 and a freed one
// is never issued again.
struct ControlTable {
    std::map<uint32_t, ControlSite*> sites;   // one reference pair each (see ControlSite::close)
    uint32_t last = 0;
};

// Function-local static, built on first use.
ControlTable& table() {
    static ControlTable t;
    return t;
}

// Asks from for iid and returns the new counted reference, which the caller owns, or nullptr when
// from is null or the query fails.
template <typename T>
T* query(IUnknown* from, const IID& iid) {
    void* p = nullptr;
    if (!from || failed(from->QueryInterface(iid, &p))) return nullptr;
    return static_cast<T*>(p);
}

// Pixels to HIMETRIC (hundredths of a millimetre), truncated toward zero.
int32_t himetric(int pixels) {
    // Widened to 64 bits before multiplying so large pixel counts do not overflow; at 96 pixels
    // per inch, 100 pixels gives 254000 / 96 = 2645 (2645.8 truncated).
    int64_t v = static_cast<int64_t>(pixels) * 2540 / kPixelsPerInch;
    // Extreme pixel counts saturate at the 32-bit limits rather than wrap.
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// The parent's client area placed at the origin, used as the first position and clip rectangle
// until control_position places the control.
RECT parent_rect(WindowHandle parent) {
    ws::Rect r = ws::client_rect(parent);
    return RECT{0, 0, r.width(), r.height()};
}

// Windowless controls have window 0 and are skipped.
void show_control_window(WindowHandle window) {
    if (window) ws::show_window(window, ws::SW_SHOW);
}

// The events: the first connection point of the control, the event
// interface's type information from the type library of the second
// instance, the events object, and the sink advised on that point.
void connect_events(ControlSite& site, IDispatch* dispatch) {
    // Stays zeroed when no connection point is found; then no sink is made and the events object
    // gets no event type information.
    IID events_iid{};
    // Only the first point enumerated is used, and its reference is kept in events_point only when
    // its interface id could be read.
    if (auto* container = query<IConnectionPointContainer>(site.ole, IID_IConnectionPointContainer)) {
        IEnumConnectionPoints* points = nullptr;
        if (succeeded(container->EnumConnectionPoints(&points)) && points) {
            IConnectionPoint* point = nullptr;
            ULONG fetched = 0;
            if (points->Next(1, &point, &fetched) == S_OK && fetched == 1 && point) {
                if (succeeded(point->GetConnectionInterface(&events_iid))) site.events_point = point;
                else point->Release();
            }
            points->Release();
        }
        container->Release();
    }
    ITypeInfo* events_info = nullptr;
    // Event type information is looked up by the connection interface id in the type library of
    // the separate type_dispatch instance; failure at any step leaves events_info null.
    if (site.events_point && site.type_dispatch) {
        ITypeInfo* info = nullptr;
        if (succeeded(site.type_dispatch->GetTypeInfo(0, LOCALE_SYSTEM_DEFAULT, &info)) && info) {
            ITypeLib* lib = nullptr;
            uint32_t index = 0;
            if (succeeded(info->GetContainingTypeLib(&lib, &index)) && lib) {
                // Reset on failure so that only a successfully returned type info is released
                // below.
                if (failed(lib->GetTypeInfoOfGuid(events_iid, &events_info))) events_info = nullptr;
                lib->Release();
            }
            info->Release();
        }
    }
    if (dispatch) {
        // Built from the same dispatch as the main object, with the event type info (possibly
        // null), and marked as owned by the site like the main object.
        site.events_object = object_create(dispatch, events_info, false);
        if (AutomationObject* o = object_find(site.events_object)) o->owned_by_site = true;
    }
    if (events_info) events_info->Release();
    if (site.events_point) {
        // The site holds the sink's one reference through site.sink; a failed Advise leaves the
        // cookie 0 while the sink and point are still kept.
        site.sink = new ControlEventSink(&site, events_iid);
        site.sink->AddRef();
        if (failed(site.events_point->Advise(static_cast<IDispatch*>(site.sink), &site.events_cookie)))
            site.events_cookie = 0;
    }
}

}  // namespace

// A double that handle_key cannot map to a key, or a key that is unknown or already freed, finds
// nothing.
ControlSite* control_find(double handle) {
    uint32_t key = 0;
    if (!handle_key(handle, key)) return nullptr;
    auto it = table().sites.find(key);
    return it == table().sites.end() ? nullptr : it->second;
}

uint32_t control_create(WindowHandle parent, std::u16string_view progid, int x, int y, int width, int height,
                        ProcedureRef procedure) {
    CLSID clsid{};
    // An unknown class name fails before any site is built or handle used.
    if (failed(class_from_text(progid, clsid))) return 0;
    ControlTable& t = table();
    // Once the counter reaches UINT32_MAX no more controls can be made, since handles are never
    // reused.
    if (t.last == UINT32_MAX) return 0;
    // The site starts with no references; the two queries below give it the host's reference pair
    // that close gives back.
    auto* site = new ControlSite(++t.last, parent, procedure);
    site->own_client_site = query<IOleClientSite>(static_cast<IOleClientSite*>(site), IID_IOleClientSite);
    site->own_advise_sink = query<IAdviseSink>(static_cast<IOleClientSite*>(site), IID_IAdviseSink);

    // unknown drives the control and type_dispatch only supplies type information; if either is
    // missing, close releases what exists, and no handle is recorded although the counter has
    // already moved on.
    if (failed(create_instance(clsid, IID_IUnknown, reinterpret_cast<void**>(&site->unknown))) ||
        failed(create_instance(clsid, IID_IDispatch, reinterpret_cast<void**>(&site->type_dispatch))) ||
        !site->unknown || !site->type_dispatch) {
        site->close();
        return 0;
    }

    // Either query may return null, so each later step checks ole, view and in_place before use.
    site->ole = query<IOleObject>(site->unknown, IID_IOleObject);
    site->view = query<IViewObject>(site->unknown, IID_IViewObject);
    if (site->ole) {
        // Cookie 0 means control_free has no advise to undo.
        if (failed(site->ole->Advise(site->own_advise_sink, &site->advise_cookie))) site->advise_cookie = 0;
        site->ole->SetHostNames(u"OLEClass", nullptr);
        // Marking the object as contained and running it are the object's
        // own business here: in-process controls run once created.
    }

    site->in_place = query<IOleInPlaceObject>(site->unknown, IID_IOleInPlaceObject);
    uint32_t misc = 0;
    if (site->ole) site->ole->GetMiscStatus(DVASPECT_CONTENT, &misc);
    // OLEMISC_SETCLIENTSITEFIRST decides whether the client site is set before or after InitNew;
    // exactly one of the two SetClientSite calls runs.
    const bool site_first = misc & OLEMISC_SETCLIENTSITEFIRST;
    if (site_first && site->ole) site->ole->SetClientSite(site->own_client_site);
    if (auto* persist = query<IPersistStreamInit>(site->unknown, IID_IPersistStreamInit)) {
        persist->InitNew();
        persist->Release();
    }
    if (!site_first && site->ole) site->ole->SetClientSite(site->own_client_site);

    RECT rect = parent_rect(parent);
    // A failed GetWindow leaves 0; activation below may create the window, so it is asked for
    // again afterwards.
    if (site->in_place && failed(site->in_place->GetWindow(&site->control_window))) site->control_window = 0;
    show_control_window(site->control_window);
    // Controls invisible at run time are neither given rectangles nor activated.
    if (!(misc & OLEMISC_INVISIBLEATRUNTIME)) {
        if (site->in_place) site->in_place->SetObjectRects(&rect, &rect);
        if (site->ole) {
            site->ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site->own_client_site, 0, parent, &rect);
            site->ole->DoVerb(OLEIVERB_SHOW, nullptr, site->own_client_site, 0, parent, &rect);
        }
    }
    if (!site->control_window && site->in_place &&
        failed(site->in_place->GetWindow(&site->control_window)))
        site->control_window = 0;
    // A control invisible at run time gets its size but no rectangle.
    control_position(*site, x, y, width, height, !(misc & OLEMISC_INVISIBLEATRUNTIME));
    show_control_window(site->control_window);

    // The dispatch comes from the IOleObject when there is one, else from the IUnknown; the local
    // reference is released once both automation objects have been made from it.
    IDispatch* dispatch = query<IDispatch>(site->ole ? static_cast<IUnknown*>(site->ole) : site->unknown,
                                           IID_IDispatch);
    if (dispatch) {
        site->object = object_create(dispatch);
        if (AutomationObject* o = object_find(site->object)) o->owned_by_site = true;
    }
    connect_events(*site, dispatch);
    if (dispatch) dispatch->Release();

    // Only a fully set-up site is recorded and gets a handle.
    t.sites[site->handle] = site;
    return site->handle;
}

void control_position(ControlSite& site, int x, int y, int width, int height, bool place) {
    if (site.ole) {
        SIZEL wanted{himetric(width), himetric(height)};
        SIZEL now{};
        // SetExtent is called only when the extent differs or cannot be read; for example 100 by
        // 50 pixels asks for 2645 by 1322 HIMETRIC.
        if (failed(site.ole->GetExtent(DVASPECT_CONTENT, &now)) || now.cx != wanted.cx || now.cy != wanted.cy)
            site.ole->SetExtent(DVASPECT_CONTENT, &wanted);
    }
    RECT rect{x, y, x + width, y + height};
    // With place false only the extent changes.
    if (place && site.in_place) site.in_place->SetObjectRects(&rect, &rect);
}

bool control_free(uint32_t handle) {
    ControlTable& t = table();
    auto it = t.sites.find(handle);
    if (it == t.sites.end()) return false;
    ControlSite* site = it->second;
    // Erased from the table first, so the handle finds nothing while teardown runs.
    t.sites.erase(it);
    if (site->in_place) {
        site->in_place->InPlaceDeactivate();
        site->in_place->UIDeactivate();
    }
    // The advise connection is ended before Close and the cookie zeroed so it is never unadvised
    // twice.
    if (site->ole && site->advise_cookie) site->ole->Unadvise(site->advise_cookie);
    site->advise_cookie = 0;
    if (site->ole) {
        site->ole->DoVerb(OLEIVERB_HIDE, nullptr, site->own_client_site, 0, site->parent, nullptr);
        site->ole->Close(OLECLOSE_NOSAVE);
        // Detaching the client site has the control release its references to the site before
        // close gives back the host's pair.
        site->ole->SetClientSite(nullptr);
    }
    // Both automation objects are freed before the site, and their handles zeroed.
    if (site->object) object_free(site->object);
    if (site->events_object) object_free(site->events_object);
    site->object = site->events_object = 0;
    site->close();
    return true;
}

void control_draw(ControlSite& site) {
    // Nothing is drawn without a view object, with a dead window, or when no device context can be
    // had.
    if (!site.view || !ws::is_window(site.control_window)) return;
    ws::Rect client = ws::client_rect(site.control_window);
    gdi::Handle dc = gdi::get_dc(site.control_window);
    if (!dc) return;
    controls::draw_focus_rect(dc, client);
    RECT bounds{client.left, client.top, client.right, client.bottom};
    // lindex -1 asks for the whole object, drawn over the whole client area after the focus frame.
    site.view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, 0, dc, &bounds, nullptr, nullptr, 0);
    gdi::release_dc(site.control_window, dc);
}

size_t free_all_controls() {
    size_t n = 0;
    while (!table().sites.empty()) {
        // Always frees the first entry; control_free erases it, so the loop ends on an empty table
        // and n equals the number of controls present.
        control_free(table().sites.begin()->first);
        ++n;
    }
    return n;
}

size_t live_control_count() { return table().sites.size(); }

}  // namespace zal::com
