// Registration helpers for the server libraries built with the runtime.
#pragma once
#include <dlfcn.h>

#include <cstdio>
#include <span>
#include <string>

#include "com/server_kit.h"

namespace zal::com::kit {

// The path of the library that holds this code.
inline std::string own_library_path() {
    Dl_info info{};
    static int marker;
    if (::dladdr(&marker, &info) == 0 || !info.dli_fname) return {};
    return info.dli_fname;
}

inline std::string guid_text_of(const GUID& g) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", unsigned(g.data1),
                  unsigned(g.data2), unsigned(g.data3), g.data4[0], g.data4[1], g.data4[2], g.data4[3],
                  g.data4[4], g.data4[5], g.data4[6], g.data4[7]);
    return buf;
}

// A class the library serves: make builds a new object with no references.
struct ServerClass {
    CLSID clsid;
    const char* progid;
    bool is_control;
    IUnknown* (*make)();
};

inline HRESULT class_object(std::span<const ServerClass> classes, const CLSID* clsid, const IID* iid, void** out) {
    if (!clsid || !iid || !out) return E_POINTER;
    *out = nullptr;
    for (const ServerClass& c : classes)
        if (*clsid == c.clsid) return hand_out_factory(c.make, *iid, out);
    return CLASS_E_CLASSNOTAVAILABLE;
}

inline HRESULT register_classes(std::span<const ServerClass> classes) {
    std::string path = own_library_path();
    if (path.empty()) return E_FAIL;
    for (const ServerClass& c : classes)
        if (!zalcom_register_class(guid_text_of(c.clsid).c_str(), c.progid, path.c_str(), c.is_control ? 1 : 0))
            return E_FAIL;
    return S_OK;
}

// Every class is removed; E_FAIL when one of them was not registered.
inline HRESULT unregister_classes(std::span<const ServerClass> classes) {
    bool all = true;
    for (const ServerClass& c : classes)
        all = zalcom_unregister_class(guid_text_of(c.clsid).c_str(), c.progid) && all;
    return all ? S_OK : E_FAIL;
}

}  // namespace zal::com::kit

#define ZAL_SERVER_EXPORT extern "C" __attribute__((visibility("default")))

// The three entry points of a server library over its table of classes.
#define ZAL_SERVER_ENTRY_POINTS(classes)                                                              \
    ZAL_SERVER_EXPORT zal::com::HRESULT DllGetClassObject(const zal::com::CLSID* clsid,               \
                                                          const zal::com::IID* iid, void** out) {     \
        return zal::com::kit::class_object(classes, clsid, iid, out);                                 \
    }                                                                                                 \
    ZAL_SERVER_EXPORT zal::com::HRESULT DllRegisterServer() { return zal::com::kit::register_classes(classes); } \
    ZAL_SERVER_EXPORT zal::com::HRESULT DllUnregisterServer() { return zal::com::kit::unregister_classes(classes); }
