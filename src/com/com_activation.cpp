#include "com/com_activation.h"

#include <dlfcn.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>

#include "com/com_guid.h"
#include "com/com_interfaces.h"
#include "com/com_registration.h"
#include "platform/paths.h"
#include "platform/registry_store.h"

namespace zal::com {

namespace {

using GetClassObject = HRESULT (*)(const CLSID*, const IID*, void**);
using RegistrationEntry = HRESULT (*)();

std::atomic<int> g_init_count{0};
std::mutex g_libraries_lock;
// Server libraries stay loaded for the life of the process: objects they
// made may outlive every reference the runtime knows of.
std::map<std::string, void*>& libraries() {
    static std::map<std::string, void*> m;
    return m;
}

HRESULT server_entry(const std::string& path, GetClassObject& entry) {
    std::lock_guard<std::mutex> guard(g_libraries_lock);
    void*& handle = libraries()[path];
    if (!handle) handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        libraries().erase(path);
        return CO_E_DLLNOTFOUND;
    }
    entry = reinterpret_cast<GetClassObject>(::dlsym(handle, "DllGetClassObject"));
    return entry ? S_OK : CO_E_ERRORINDLL;
}

// The servers shipped in the com folder beside the executable register themselves
// the first time a class cannot be found, so an installed runtime needs
// no separate registration step. Once per registry store: a process may
// be pointed at another store later.
bool register_shipped_servers() {
    static std::mutex lock;
    static std::set<std::string> stores_done;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!stores_done.insert(registry_folder()).second) return false;
    }
    std::error_code ec;
    std::string folder = executable_path();
    folder = folder.substr(0, folder.rfind('/') + 1) + "com";
    bool any = false;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (entry.path().extension() != ".so") continue;
        any |= call_registration_entry(entry.path().string()) == S_OK;
    }
    return any;
}

HRESULT lookup_class(std::u16string_view text, CLSID& out) {
    if (auto id = clsid_from_progid(text)) {
        out = *id;
        return S_OK;
    }
    if (auto id = parse_guid(text)) {
        out = *id;
        return S_OK;
    }
    return CO_E_CLASSSTRING;
}

}  // namespace

void com_initialize() { g_init_count.fetch_add(1); }
void com_uninitialize() {
    if (g_init_count.load() > 0) g_init_count.fetch_sub(1);
}
int com_init_count() { return g_init_count.load(); }

HRESULT class_from_text(std::u16string_view text, CLSID& out) {
    HRESULT hr = lookup_class(text, out);
    if (hr != S_OK && register_shipped_servers()) hr = lookup_class(text, out);
    return hr;
}

HRESULT create_instance(const CLSID& clsid, const IID& iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    std::string path = class_server_path(clsid);
    if (path.empty() && register_shipped_servers()) path = class_server_path(clsid);
    if (path.empty()) return REGDB_E_CLASSNOTREG;
    GetClassObject entry = nullptr;
    HRESULT hr = server_entry(path, entry);
    // A registration left by a runtime that has moved is renewed once.
    if (hr == CO_E_DLLNOTFOUND && register_shipped_servers()) {
        path = class_server_path(clsid);
        hr = server_entry(path, entry);
    }
    if (failed(hr)) return hr;
    IClassFactory* factory = nullptr;
    hr = entry(&clsid, &IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (failed(hr) || !factory) return failed(hr) ? hr : E_FAIL;
    hr = factory->CreateInstance(nullptr, iid, out);
    factory->Release();
    if (failed(hr)) *out = nullptr;
    return hr;
}

HRESULT call_registration_entry(const std::string& path, bool unregister) {
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return CO_E_DLLNOTFOUND;
    auto entry = reinterpret_cast<RegistrationEntry>(
        ::dlsym(handle, unregister ? "DllUnregisterServer" : "DllRegisterServer"));
    HRESULT hr = entry ? entry() : CO_E_ERRORINDLL;
    ::dlclose(handle);
    return hr;
}

}  // namespace zal::com
