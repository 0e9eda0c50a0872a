/*
 * Turns one member call into an IDispatch::Invoke and leaves the outcome on the member and the
 * object: m.result holds the value, o.last_error the HRESULT, and o.excep with has_excep the
 * exception record, whose strings the object then owns. A failed argument conversion returns
 * before any call is made; every path sets last_error on return.
 */
#include "com/member_call.h"

#include "com/com_support.h"

namespace zal::com {

HRESULT call_member(AutomationObject& o, MemberEntry& m, const Cell* cells, size_t count, CallArgs& ca) {
    clear_call_state(o, m);
    HRESULT hr = convert_args(m, cells, count, ca);
    if (failed(hr)) return o.last_error = hr;
    // An empty argument list passes a null array with a count of zero.
    DISPPARAMS params{ca.args.empty() ? nullptr : ca.args.data(), nullptr, static_cast<uint32_t>(ca.args.size()), 0};
    DISPID put_id = DISPID_PROPERTYPUT;
    if (m.kind == INVOKE_PROPERTYPUT || m.kind == INVOKE_PROPERTYPUTREF) {
        // put_id stays on the stack until the Invoke calls return, so pointing the named-argument
        // list at it is valid.
        params.named_arg_ids = &put_id;
        params.named_arg_count = 1;
    }
    EXCEPINFO excep{};
    uint32_t arg_error = 0;
    if (m.kind == INVOKE_PROPERTYGET) {
        hr = o.dispatch->Invoke(m.id, GUID_NULL, LOCALE_SYSTEM_DEFAULT, DISPATCH_METHOD | DISPATCH_PROPERTYGET,
                                &params, &m.result, &excep, &arg_error);
        if (failed(hr)) {
            // Before the retry, the first attempt's result and exception strings are freed and the
            // record zeroed so the second call starts clean.
            zalcom_variant_clear(&m.result);
            zalcom_bstr_free(excep.source);
            zalcom_bstr_free(excep.description);
            zalcom_bstr_free(excep.help_file);
            excep = EXCEPINFO{};
            hr = o.dispatch->Invoke(m.id, GUID_NULL, LOCALE_SYSTEM_DEFAULT, DISPATCH_PROPERTYGET, &params,
                                    &m.result, &excep, &arg_error);
        }
    } else {
        hr = o.dispatch->Invoke(m.id, GUID_NULL, LOCALE_SYSTEM_DEFAULT, m.kind, &params, &m.result, &excep,
                                &arg_error);
    }
    if (failed(hr)) {
        zalcom_variant_clear(&m.result);
        if (hr == DISP_E_EXCEPTION) {
            // The deferred fill-in completes the record before it is kept; the object takes over
            // its strings.
            if (excep.deferred_fill_in) excep.deferred_fill_in(&excep);
            o.excep = excep;
            o.has_excep = true;
        } else {
            // No exception is kept, so the record's strings are freed here.
            zalcom_bstr_free(excep.source);
            zalcom_bstr_free(excep.description);
            zalcom_bstr_free(excep.help_file);
        }
    } else if ((m.result.vt & VT_ARRAY) && m.result.parray) {
        array_made(m.result.parray, false);
    }
    return o.last_error = hr;
}

}  // namespace zal::com
