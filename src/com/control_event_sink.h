// The event sink of a hosted control: a dispatch object the control's
// connection point calls for every event, which hands the event to the
// ZAL procedure given to ActiveX (see control_events.cpp).
#pragma once
#include "com/unknown_impl.h"

namespace zal::com {

class ControlSite;

class ControlEventSink final : public UnknownImpl<IDispatch, 0, IID_IDispatch> {
public:
    ControlEventSink(ControlSite* site, const IID& events);
    HRESULT GetTypeInfoCount(uint32_t*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(uint32_t, LCID, ITypeInfo** out) override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetIDsOfNames(const IID&, char16_t**, uint32_t, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID id, const IID&, LCID, uint16_t flags, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                   uint32_t*) override;
    // The site is closing: later events reach nothing.
    void detach() { site_ = nullptr; }
    static long live();

protected:
    HRESULT query_other(const IID& iid, void** out) override;

private:
    ~ControlEventSink() override;
    ControlSite* site_;
    IID events_;
    bool events_set_ = true;
};

// Hands one event to the site's procedure; the procedure's result is the
// event call's HRESULT.
HRESULT deliver_control_event(ControlSite& site, DISPID id, const DISPPARAMS& params);

}  // namespace zal::com
