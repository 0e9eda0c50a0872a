// Events of hosted controls: the sink's dispatch interface and the call of
// the control's ZAL procedure with (control window, message or dispatch
// id, first parameter, second parameter, control handle).
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "com/com_support.h"
#include "com/control_event_sink.h"
#include "com/control_site.h"
#include "com/variant_values.h"
#include "platform/arena.h"
#include "vm/app_record.h"
#include "vm/param_stack.h"

namespace zal::com {

namespace {

std::atomic<long> g_live_sinks{0};

constexpr DISPID EVENT_KEYDOWN = -602, EVENT_KEYUP = -604, EVENT_MOUSEDOWN = -605, EVENT_MOUSEMOVE = -606,
                 EVENT_MOUSEUP = -607;
constexpr uint32_t WM_KEYDOWN = 256, WM_KEYUP = 257, WM_MOUSEMOVE = 512;

// Blocks made for one event (the parameter block, texts), freed when the
// procedure has returned.
struct EventBlocks {
    std::vector<void*> blocks;
    void* add(size_t size) {
        void* p = arena::alloc(nullptr, size);
        if (p) blocks.push_back(p);
        return p;
    }
    ~EventBlocks() {
        for (void* p : blocks) arena::free(p);
    }
};

double pointer_number(const void* p) { return arena::address_of(p); }

// A parameter as a number: numbers by value, texts and interfaces as their
// pointer, by-reference numbers read through the pointer, a by-reference
// text as an 8-bit copy; 0 for what has no number form.
double event_number(const VARIANT& v, EventBlocks& blocks) {
    switch (v.vt) {
    case VT_I2: return v.iVal;
    case VT_I4: case VT_INT: case VT_ERROR: return v.lVal;
    case VT_UI4: case VT_UINT: return static_cast<uint32_t>(v.lVal);
    case VT_R4: return v.fltVal;
    case VT_R8: case VT_DATE: return v.dblVal;
    case VT_CY: case VT_I8: return static_cast<double>(v.llVal);
    case VT_BOOL: return v.boolVal < 0 ? -v.boolVal : v.boolVal;
    case VT_UI1: return v.bVal;
    case VT_BSTR: case VT_DISPATCH: case VT_UNKNOWN: return pointer_number(v.byref);
    case VT_BYREF | VT_I2: return v.piVal ? *v.piVal : 0;
    case VT_BYREF | VT_I4: return v.plVal ? *v.plVal : 0;
    case VT_BYREF | VT_R4: return v.pfltVal ? *v.pfltVal : 0;
    case VT_BYREF | VT_R8: return v.pdblVal ? *v.pdblVal : 0;
    case VT_BYREF | VT_BOOL: return v.pboolVal ? (*v.pboolVal < 0 ? -*v.pboolVal : *v.pboolVal) : 0;
    case VT_BYREF | VT_UI1: return v.pbVal ? *v.pbVal : 0;
    case VT_BYREF | VT_BSTR: {
        if (!v.pbstrVal) return 0;
        std::string text = narrow(bstr_view(*v.pbstrVal));
        char* copy = static_cast<char*>(blocks.add(text.size() + 1));
        if (!copy) return 0;
        std::memcpy(copy, text.data(), text.size());
        return pointer_number(copy);
    }
    case VT_BYREF | VT_VARIANT: return v.pvarVal ? event_number(*v.pvarVal, blocks) : 0;
    default: return 0;
    }
}

// The 16-bit value of a standard event's parameter.
int16_t short_of(const VARIANT& v) {
    EventBlocks none;
    double n = event_number(v, none);
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<int64_t>(n) & 0xFFFF));
}

int call_procedure(const ProcedureRef& procedure, const double (&args)[5]) {
    App* app = procedure.owner;
    if (!procedure.start || !app_is_loaded(app) || app->freed) return 0;
    App* saved = vm.app;
    vm.app = app;
    // One level deeper, so that a program released by its own procedure
    // stays readable until the result is taken here.
    app->call_depth++;
    Cell* before = app->stack_top;
    set_save_mark();
    for (double a : args) push_number(a);
    run_procedure(app, procedure.start, nullptr);
    vm.app = app;
    release_save_mark();
    // A procedure without a result counts as 0, as anywhere a result is expected.
    int result = 0;
    if (app->stack_top != before) result = to_int32(cell_number(pop_cell()));
    app->stack_top = before;
    vm.app = saved;
    if (--app->call_depth == 0 && app->freed) release_app_now(app);
    return result;
}

uint32_t mouse_message(DISPID id, int16_t button) {
    if (id == EVENT_MOUSEMOVE) return WM_MOUSEMOVE;
    uint32_t base = id == EVENT_MOUSEDOWN ? 513 : 514;   // left button down / up
    switch (button) {
    case 1: return base;
    case 2: return base + 3;
    case 4: return base + 6;
    default: return 0;
    }
}

}  // namespace

ControlEventSink::ControlEventSink(ControlSite* site, const IID& events) : site_(site), events_(events) {
    g_live_sinks.fetch_add(1);
}

ControlEventSink::~ControlEventSink() { g_live_sinks.fetch_sub(1); }

long ControlEventSink::live() { return g_live_sinks.load(); }

HRESULT ControlEventSink::query_other(const IID& iid, void** out) {
    if (events_set_ && iid == events_) {
        *out = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    return E_NOINTERFACE;
}

HRESULT ControlEventSink::Invoke(DISPID id, const IID&, LCID, uint16_t flags, DISPPARAMS* params, VARIANT*,
                                 EXCEPINFO*, uint32_t*) {
    if (flags & (DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) return E_NOTIMPL;
    if (!site_ || !site_->procedure) return S_OK;
    DISPPARAMS none{};
    const DISPPARAMS& p = params ? *params : none;
    if (p.arg_count > 256 || (p.arg_count && !p.args)) return E_INVALIDARG;
    // The procedure may free the control: the sink and the site stay
    // readable until the call has returned.
    ControlSite* site = site_;
    AddRef();
    site->AddRef();
    HRESULT hr = deliver_control_event(*site, id, p);
    site->Release();
    Release();
    return hr;
}

HRESULT deliver_control_event(ControlSite& site, DISPID id, const DISPPARAMS& p) {
    const uint32_t count = p.arg_count;
    // Parameters arrive last first: the first parameter is args[count - 1].
    auto param = [&](uint32_t i) -> const VARIANT& { return p.args[count - 1 - i]; };
    double args[5] = {static_cast<double>(site.control_window), static_cast<double>(id), 0, 0,
                      static_cast<double>(site.handle)};
    EventBlocks blocks;
    if ((id == EVENT_KEYDOWN || id == EVENT_KEYUP) && count >= 2) {
        args[1] = id == EVENT_KEYDOWN ? WM_KEYDOWN : WM_KEYUP;
        args[2] = static_cast<uint16_t>(short_of(param(0))) & 0xFF;
        args[3] = short_of(param(1));
    } else if ((id == EVENT_MOUSEDOWN || id == EVENT_MOUSEMOVE || id == EVENT_MOUSEUP) && count >= 4 &&
               mouse_message(id, short_of(param(0))) != 0) {
        uint32_t x = static_cast<uint16_t>(short_of(param(2)));
        uint32_t y = static_cast<uint16_t>(short_of(param(3)));
        args[1] = mouse_message(id, short_of(param(0)));
        args[2] = short_of(param(1));
        args[3] = static_cast<double>((y << 16) | x);
    } else if (count > 0) {
        // Every other event: a block of count doubles, as the control passed them (last first).
        auto* block = static_cast<double*>(blocks.add(count * sizeof(double)));
        if (!block) return E_OUTOFMEMORY;
        for (uint32_t i = 0; i < count; ++i) block[i] = event_number(p.args[i], blocks);
        args[2] = pointer_number(block);
        args[3] = count;
    }
    ProcedureRef procedure = site.procedure;
    return static_cast<HRESULT>(call_procedure(procedure, args));
}

}  // namespace zal::com
