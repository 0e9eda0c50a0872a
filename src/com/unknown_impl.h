// IUnknown for an object that serves one interface I: QueryInterface
// answers IUnknown and each identifier listed with I (other identifiers go
// to query_other), references are counted from Initial, and the release
// that brings the count to zero deletes the object.
#pragma once
#include <atomic>

#include "com/com_interfaces.h"

namespace zal::com {

template <typename I, ULONG Initial, GUID... Iids>
class UnknownImpl : public I {
public:
    HRESULT QueryInterface(const IID& iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (iid == IID_IUnknown || ((iid == Iids) || ...)) {
            *out = static_cast<I*>(this);
            AddRef();
            return S_OK;
        }
        return query_other(iid, out);
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        ULONG n = --refs_;
        if (n == 0) delete this;
        return n;
    }

protected:
    virtual ~UnknownImpl() = default;
    // out is already null here.
    virtual HRESULT query_other(const IID&, void**) { return E_NOINTERFACE; }

private:
    std::atomic<ULONG> refs_{Initial};
};

}  // namespace zal::com
