// The container side of one hosted control: the nine interfaces a control
// talks to (client site, in-place site, frame, item container, ambient
// properties, command target, document site, advise sink, control site)
// on one object with one reference count, and what the host keeps of the
// control. The site is made by the host, which takes references to its
// own client site and advise sink; close() gives everything back.
#pragma once
#include <atomic>
#include <cstdint>

#include "com/com_ole.h"
#include "ui/window_record.h"

namespace zal::com {

class ControlEventSink;

class ControlSite final : public IOleClientSite,
                          public IOleInPlaceSiteEx,
                          public IOleInPlaceFrame,
                          public IOleItemContainer,
                          public IDispatch,
                          public IOleCommandTarget,
                          public IOleDocumentSite,
                          public IAdviseSink,
                          public IOleControlSite {
public:
    ControlSite(uint32_t handle, WindowHandle parent, ProcedureRef procedure);

    // IUnknown, shared by the nine interfaces.
    HRESULT QueryInterface(const IID& iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // IOleClientSite
    HRESULT SaveObject() override { return S_OK; }
    HRESULT GetMoniker(uint32_t, uint32_t, void** moniker) override;
    HRESULT GetContainer(IOleContainer** out) override;
    HRESULT ShowObject() override;
    HRESULT OnShowWindow(int32_t) override { return S_OK; }
    HRESULT RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IOleWindow (of the in-place site and of the frame)
    HRESULT GetWindow(WindowHandle* out) override;
    HRESULT ContextSensitiveHelp(int32_t) override { return S_OK; }

    // IOleInPlaceSite, IOleInPlaceSiteEx
    HRESULT CanInPlaceActivate() override { return S_OK; }
    HRESULT OnInPlaceActivate() override;
    HRESULT OnUIActivate() override;
    HRESULT GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, RECT* position, RECT* clip,
                             OLEINPLACEFRAMEINFO* info) override;
    HRESULT Scroll(SIZEL) override { return S_OK; }
    HRESULT OnUIDeactivate(int32_t) override;
    HRESULT OnInPlaceDeactivate() override;
    HRESULT DiscardUndoState() override { return S_OK; }
    HRESULT DeactivateAndUndo() override { return S_OK; }
    HRESULT OnPosRectChange(const RECT* position) override;
    HRESULT OnInPlaceActivateEx(int32_t* no_redraw, uint32_t) override;
    HRESULT OnInPlaceDeactivateEx(int32_t) override;
    HRESULT RequestUIActivate() override { return S_OK; }

    // IOleInPlaceUIWindow, IOleInPlaceFrame
    HRESULT GetBorder(RECT* out) override;
    HRESULT RequestBorderSpace(const RECT* widths) override;
    HRESULT SetBorderSpace(const RECT*) override { return S_OK; }
    HRESULT SetActiveObject(IOleInPlaceActiveObject* object, const char16_t*) override;
    HRESULT InsertMenus(void*, void*) override { return S_OK; }
    HRESULT SetMenu(void*, void*, WindowHandle) override { return S_OK; }
    HRESULT RemoveMenus(void*) override { return S_OK; }
    HRESULT SetStatusText(const char16_t*) override { return S_OK; }
    HRESULT EnableModeless(int32_t) override { return S_OK; }
    HRESULT TranslateAccelerator(WindowMessage* msg, uint16_t id) override;

    // IParseDisplayName, IOleContainer, IOleItemContainer
    HRESULT ParseDisplayName(void*, char16_t*, uint32_t*, void** moniker) override;
    HRESULT EnumObjects(uint32_t, void** out) override;
    HRESULT LockContainer(int32_t) override { return S_OK; }
    HRESULT GetObject(char16_t* item, uint32_t, void*, const IID&, void** out) override;
    HRESULT GetObjectStorage(char16_t* item, void*, const IID&, void** out) override;
    HRESULT IsRunning(char16_t* item) override;

    // IDispatch: the ambient properties.
    HRESULT GetTypeInfoCount(uint32_t*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(uint32_t, LCID, ITypeInfo** out) override;
    HRESULT GetIDsOfNames(const IID&, char16_t**, uint32_t, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID id, const IID&, LCID, uint16_t flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                   uint32_t*) override;

    // IOleCommandTarget
    HRESULT QueryStatus(const GUID*, uint32_t count, OLECMD* commands, void*) override;
    HRESULT Exec(const GUID*, uint32_t, uint32_t, VARIANT*, VARIANT*) override { return OLECMDERR_E_NOTSUPPORTED; }

    // IOleDocumentSite
    HRESULT ActivateMe(IOleDocumentView* view) override;

    // IAdviseSink: notifications are not needed.
    void OnDataChange(void*, void*) override {}
    void OnViewChange(uint32_t, int32_t) override {}
    void OnRename(void*) override {}
    void OnSave() override {}
    void OnClose() override {}

    // IOleControlSite
    HRESULT OnControlInfoChanged() override { return S_OK; }
    HRESULT LockInPlaceActive(int32_t lock) override;
    HRESULT GetExtendedControl(IDispatch** out) override;
    HRESULT TransformCoords(void* himetric, void* container, uint32_t) override;
    HRESULT TranslateAccelerator(WindowMessage*, uint32_t) override { return E_NOTIMPL; }
    HRESULT OnFocus(int32_t) override { return S_OK; }
    HRESULT ShowPropertyFrame() override { return E_NOTIMPL; }

    // Releases every interface the site holds (the event connection is
    // ended first), then the two references the host took; the site is
    // gone afterwards unless the control still holds it.
    void close();
    // Sites alive in the process (a test's audit).
    static long live();

    // What the host keeps of the control; each interface one counted reference.
    uint32_t handle;
    IDispatch* type_dispatch = nullptr;      // the second instance, for type information
    IUnknown* unknown = nullptr;
    IOleObject* ole = nullptr;
    IOleInPlaceObject* in_place = nullptr;
    IViewObject* view = nullptr;
    IOleClientSite* own_client_site = nullptr;
    IAdviseSink* own_advise_sink = nullptr;
    IOleInPlaceActiveObject* active_object = nullptr;
    IConnectionPoint* events_point = nullptr;
    uint32_t events_cookie = 0;
    ControlEventSink* sink = nullptr;
    WindowHandle control_window = 0;
    WindowHandle parent;
    uint32_t advise_cookie = 0;
    uint32_t object = 0;                     // the automation objects the site owns
    uint32_t events_object = 0;
    ProcedureRef procedure;
    bool in_place_active = false;
    bool ui_active = false;
    bool in_place_locked = false;
    bool user_mode = true;                   // a running program: never design mode
    uint32_t fore_color;
    uint32_t back_color;

private:
    ~ControlSite();
    RECT parent_rect() const;

    std::atomic<ULONG> refs_{0};
    bool closed_ = false;
};

}  // namespace zal::com
