// The embedding interfaces a control container and its controls speak, in
// vtable order. Window handles are the window system's numbers; interfaces
// the container never calls (monikers, data objects, storages, streams)
// travel as opaque pointers.
#pragma once
#include "com/com_interfaces.h"

namespace zal::com {

using WindowHandle = uint32_t;

// Four edges, not an origin plus a size; width is right minus left.
struct RECT {
    int32_t left, top, right, bottom;
};
// A width and height pair, used for extents and scroll amounts.
struct SIZEL {
    int32_t cx, cy;
};
// A queued window message as passed to DoVerb and the accelerator calls; param1 is unsigned and
// param2 signed, each pointer-sized.
struct WindowMessage {
    WindowHandle window;
    uint32_t message;
    uintptr_t param1;
    intptr_t param2;
    uint32_t time;
    int32_t x, y;
};
// The caller sets size before GetWindowContext, so the site knows how much of the record it may
// fill.
struct OLEINPLACEFRAMEINFO {
    uint32_t size;        // 20 on the handheld
    int32_t is_mdi;
    WindowHandle frame;
    void* accelerators;
    uint32_t accelerator_count;
};
struct OLECMD {
    uint32_t id;
    uint32_t flags;
};

// Aspect value passed to draw, extent and status calls for an object's ordinary content.
constexpr uint32_t DVASPECT_CONTENT = 1;
// Standard verbs are negative; zero and positive numbers index an object's own verb list.
constexpr int32_t OLEIVERB_SHOW = -1;
constexpr int32_t OLEIVERB_HIDE = -3;
constexpr int32_t OLEIVERB_INPLACEACTIVATE = -5;
// Bits of the value GetMiscStatus returns, tested with a bitwise and.
constexpr uint32_t OLEMISC_INVISIBLEATRUNTIME = 0x400;
constexpr uint32_t OLEMISC_SETCLIENTSITEFIRST = 0x20000;
constexpr uint32_t OLECLOSE_NOSAVE = 1;

// Forward declarations for interfaces that methods declared before their definitions take as
// pointers.
struct IOleContainer;
struct IOleInPlaceUIWindow;
struct IOleInPlaceActiveObject;
struct IOleDocumentView;

// Base of the in-place family: GetWindow and ContextSensitiveHelp take the two slots after
// IUnknown's three in every derived interface.
struct IOleWindow : IUnknown {
    virtual HRESULT GetWindow(WindowHandle* out) = 0;
    virtual HRESULT ContextSensitiveHelp(int32_t enter) = 0;
};

struct IOleClientSite : IUnknown {
    virtual HRESULT SaveObject() = 0;
    virtual HRESULT GetMoniker(uint32_t assign, uint32_t which, void** moniker) = 0;
    virtual HRESULT GetContainer(IOleContainer** out) = 0;
    virtual HRESULT ShowObject() = 0;
    virtual HRESULT OnShowWindow(int32_t show) = 0;
    virtual HRESULT RequestNewObjectLayout() = 0;
};

// Notifications return nothing, so a sink cannot report failure to the sender.
struct IAdviseSink : IUnknown {
    virtual void OnDataChange(void* format, void* medium) = 0;
    virtual void OnViewChange(uint32_t aspect, int32_t index) = 0;
    virtual void OnRename(void* moniker) = 0;
    virtual void OnSave() = 0;
    virtual void OnClose() = 0;
};

// The object's side of embedding; its twenty-one entries follow IUnknown's in this order.
struct IOleObject : IUnknown {
    virtual HRESULT SetClientSite(IOleClientSite* site) = 0;
    virtual HRESULT GetClientSite(IOleClientSite** out) = 0;
    virtual HRESULT SetHostNames(const char16_t* container_app, const char16_t* container_object) = 0;
    virtual HRESULT Close(uint32_t save_option) = 0;
    virtual HRESULT SetMoniker(uint32_t which, void* moniker) = 0;
    virtual HRESULT GetMoniker(uint32_t assign, uint32_t which, void** out) = 0;
    virtual HRESULT InitFromData(void* data, int32_t creation, uint32_t reserved) = 0;
    virtual HRESULT GetClipboardData(uint32_t reserved, void** out) = 0;
    // site, parent and rect tell the object where to show itself; msg may carry the message that
    // set off the verb.
    virtual HRESULT DoVerb(int32_t verb, WindowMessage* msg, IOleClientSite* site, int32_t index, WindowHandle parent,
                           const RECT* rect) = 0;
    virtual HRESULT EnumVerbs(void** out) = 0;
    virtual HRESULT Update() = 0;
    virtual HRESULT IsUpToDate() = 0;
    virtual HRESULT GetUserClassID(CLSID* out) = 0;
    virtual HRESULT GetUserType(uint32_t form, char16_t** out) = 0;
    virtual HRESULT SetExtent(uint32_t aspect, SIZEL* size) = 0;
    virtual HRESULT GetExtent(uint32_t aspect, SIZEL* size) = 0;
    // Advise returns a cookie that Unadvise later takes back to drop that sink.
    virtual HRESULT Advise(IAdviseSink* sink, uint32_t* cookie) = 0;
    virtual HRESULT Unadvise(uint32_t cookie) = 0;
    virtual HRESULT EnumAdvise(void** out) = 0;
    virtual HRESULT GetMiscStatus(uint32_t aspect, uint32_t* status) = 0;
    virtual HRESULT SetColorScheme(void* palette) = 0;
};

// Deactivation comes in two steps: UIDeactivate drops the user interface, and InPlaceDeactivate
// leaves the in-place state.
struct IOleInPlaceObject : IOleWindow {
    virtual HRESULT InPlaceDeactivate() = 0;
    virtual HRESULT UIDeactivate() = 0;
    // position is where the object sits, clip the part of it that may be shown.
    virtual HRESULT SetObjectRects(const RECT* position, const RECT* clip) = 0;
    virtual HRESULT ReactivateAndUndo() = 0;
};

// TranslateAccelerator gives the active object first look at a key message.
struct IOleInPlaceActiveObject : IOleWindow {
    virtual HRESULT TranslateAccelerator(WindowMessage* msg) = 0;
    virtual HRESULT OnFrameWindowActivate(int32_t activate) = 0;
    virtual HRESULT OnDocWindowActivate(int32_t activate) = 0;
    virtual HRESULT ResizeBorder(const RECT* border, IOleInPlaceUIWindow* window, int32_t frame_window) = 0;
    virtual HRESULT EnableModeless(int32_t enable) = 0;
};

struct IOleInPlaceUIWindow : IOleWindow {
    virtual HRESULT GetBorder(RECT* out) = 0;
    virtual HRESULT RequestBorderSpace(const RECT* widths) = 0;
    virtual HRESULT SetBorderSpace(const RECT* widths) = 0;
    virtual HRESULT SetActiveObject(IOleInPlaceActiveObject* object, const char16_t* name) = 0;
};

// EnableModeless and TranslateAccelerator here are new slots after SetStatusText, not overrides of
// IOleInPlaceActiveObject's members, which come from a different base.
struct IOleInPlaceFrame : IOleInPlaceUIWindow {
    virtual HRESULT InsertMenus(void* shared_menu, void* widths) = 0;
    virtual HRESULT SetMenu(void* shared_menu, void* menu_descriptor, WindowHandle active_object) = 0;
    virtual HRESULT RemoveMenus(void* shared_menu) = 0;
    virtual HRESULT SetStatusText(const char16_t* text) = 0;
    virtual HRESULT EnableModeless(int32_t enable) = 0;
    virtual HRESULT TranslateAccelerator(WindowMessage* msg, uint16_t id) = 0;
};

// The container's side of in-place activation: the object asks CanInPlaceActivate, then reports
// through the On... calls.
struct IOleInPlaceSite : IOleWindow {
    virtual HRESULT CanInPlaceActivate() = 0;
    virtual HRESULT OnInPlaceActivate() = 0;
    virtual HRESULT OnUIActivate() = 0;
    // Writes the frame and document window interfaces plus the object's position and clip
    // rectangles, and fills info up to its declared size.
    virtual HRESULT GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, RECT* position,
                                     RECT* clip, OLEINPLACEFRAMEINFO* info) = 0;
    virtual HRESULT Scroll(SIZEL extent) = 0;
    virtual HRESULT OnUIDeactivate(int32_t undoable) = 0;
    virtual HRESULT OnInPlaceDeactivate() = 0;
    virtual HRESULT DiscardUndoState() = 0;
    virtual HRESULT DeactivateAndUndo() = 0;
    virtual HRESULT OnPosRectChange(const RECT* position) = 0;
};

// Adds three slots after IOleInPlaceSite's; OnInPlaceActivateEx writes through no_redraw.
struct IOleInPlaceSiteEx : IOleInPlaceSite {
    virtual HRESULT OnInPlaceActivateEx(int32_t* no_redraw, uint32_t flags) = 0;
    virtual HRESULT OnInPlaceDeactivateEx(int32_t no_redraw) = 0;
    virtual HRESULT RequestUIActivate() = 0;
};

struct IParseDisplayName : IUnknown {
    virtual HRESULT ParseDisplayName(void* bind_context, char16_t* name, uint32_t* eaten, void** moniker) = 0;
};

// Inherits ParseDisplayName's slot first, then adds its own two.
struct IOleContainer : IParseDisplayName {
    virtual HRESULT EnumObjects(uint32_t flags, void** out) = 0;
    virtual HRESULT LockContainer(int32_t lock) = 0;
};

// Adds lookup by item name on top of the container's entries.
struct IOleItemContainer : IOleContainer {
    virtual HRESULT GetObject(char16_t* item, uint32_t speed, void* bind_context, const IID& iid, void** out) = 0;
    virtual HRESULT GetObjectStorage(char16_t* item, void* bind_context, const IID& iid, void** out) = 0;
    virtual HRESULT IsRunning(char16_t* item) = 0;
};

struct IOleCommandTarget : IUnknown {
    // QueryStatus fills in the flags of count commands in place; group may be null for the
    // standard set.
    virtual HRESULT QueryStatus(const GUID* group, uint32_t count, OLECMD* commands, void* text) = 0;
    virtual HRESULT Exec(const GUID* group, uint32_t id, uint32_t options, VARIANT* in, VARIANT* out) = 0;
};

struct IOleDocumentSite : IUnknown {
    virtual HRESULT ActivateMe(IOleDocumentView* view) = 0;
};

// CreateView may start a view from a saved stream; EnumViews yields either an enumerator or one
// view.
struct IOleDocument : IUnknown {
    virtual HRESULT CreateView(IOleInPlaceSite* site, void* stream, uint32_t reserved, IOleDocumentView** out) = 0;
    virtual HRESULT GetDocMiscStatus(uint32_t* status) = 0;
    virtual HRESULT EnumViews(void** enumerator, IOleDocumentView** view) = 0;
};

// SetRect and SetRectComplex place the view; Show and UIActivate take a nonzero flag to turn on
// and zero to turn off.
struct IOleDocumentView : IUnknown {
    virtual HRESULT SetInPlaceSite(IOleInPlaceSite* site) = 0;
    virtual HRESULT GetInPlaceSite(IOleInPlaceSite** out) = 0;
    virtual HRESULT GetDocument(IUnknown** out) = 0;
    virtual HRESULT SetRect(RECT* view) = 0;
    virtual HRESULT GetRect(RECT* view) = 0;
    virtual HRESULT SetRectComplex(RECT* view, RECT* horizontal, RECT* vertical, RECT* box) = 0;
    virtual HRESULT Show(int32_t show) = 0;
    virtual HRESULT UIActivate(int32_t activate) = 0;
    virtual HRESULT Open() = 0;
    virtual HRESULT CloseView(uint32_t reserved) = 0;
    virtual HRESULT SaveViewState(void* stream) = 0;
    virtual HRESULT ApplyViewState(void* stream) = 0;
    virtual HRESULT Clone(IOleInPlaceSite* site, IOleDocumentView** out) = 0;
};

// The container's side for controls; LockInPlaceActive and OnFocus take nonzero to set and zero to
// clear.
struct IOleControlSite : IUnknown {
    virtual HRESULT OnControlInfoChanged() = 0;
    virtual HRESULT LockInPlaceActive(int32_t lock) = 0;
    virtual HRESULT GetExtendedControl(IDispatch** out) = 0;
    virtual HRESULT TransformCoords(void* himetric, void* container, uint32_t flags) = 0;
    virtual HRESULT TranslateAccelerator(WindowMessage* msg, uint32_t modifiers) = 0;
    virtual HRESULT OnFocus(int32_t got_focus) = 0;
    virtual HRESULT ShowPropertyFrame() = 0;
};

// Draw calls cont with cont_arg while drawing, when cont is not null, so the caller can stop a
// long draw.
struct IViewObject : IUnknown {
    virtual HRESULT Draw(uint32_t aspect, int32_t index, void* aspect_info, void* target_device, uint32_t target_dc,
                         uint32_t draw_dc, const RECT* bounds, const RECT* window_bounds, int32_t (*cont)(uintptr_t),
                         uintptr_t cont_arg) = 0;
    virtual HRESULT GetColorSet(uint32_t aspect, int32_t index, void* aspect_info, void* target_device,
                                uint32_t target_dc, void** palette) = 0;
    virtual HRESULT Freeze(uint32_t aspect, int32_t index, void* aspect_info, uint32_t* freeze) = 0;
    virtual HRESULT Unfreeze(uint32_t freeze) = 0;
    // SetAdvise registers one sink for the given aspects; GetAdvise reads it back.
    virtual HRESULT SetAdvise(uint32_t aspects, uint32_t flags, IAdviseSink* sink) = 0;
    virtual HRESULT GetAdvise(uint32_t* aspects, uint32_t* flags, IAdviseSink** sink) = 0;
};

// An object is started either by Load from a stream or by InitNew, not both.
struct IPersistStreamInit : IUnknown {
    virtual HRESULT GetClassID(CLSID* out) = 0;
    virtual HRESULT IsDirty() = 0;
    virtual HRESULT Load(void* stream) = 0;
    virtual HRESULT Save(void* stream, int32_t clear_dirty) = 0;
    virtual HRESULT GetSizeMax(uint64_t* size) = 0;
    virtual HRESULT InitNew() = 0;
};

}  // namespace zal::com
