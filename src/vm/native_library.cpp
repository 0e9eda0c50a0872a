/*
 * Turns a declared library name and function name into a native address. native_resolve looks the
 * library up in a process-wide map keyed by the lower-cased declared name, and opens it on first
 * use under a lock. Names of the handheld's system libraries all open the runtime's own system
 * library, which is given the host services. Other names are tried along the paths that
 * candidates() builds. The opened Library, or its failure, is stored either way, so each library
 * is tried only once.
 */
#include "vm/native_library.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/paths.h"
#include "platform/text.h"
#include "registry/registry.h"
#include "vm/zalsys_host.h"

namespace zal {

namespace {

// The one file that every system-library declaration opens: tried first in the executable's
// folder, then by bare name through the dynamic loader's search.
constexpr const char* kSystemLibraryFile = "libzalsys.so";

// Base names (without ".dll") of the handheld's system libraries that
// programs declare functions of.
constexpr const char* kSystemLibraries[] = {
    "coredll", "aygshell", "commctrl", "commdlg", "ceshell", "toolhelp", "note_prj", "winsock", "ws2", "mmtimer",
};

using Lookup = void* (*)(const char*);

// One opened library as kept in g_libraries. A failed one stays there with failed set, so later
// declarations of it give NoLibrary without another load attempt.
struct Library {
    void* handle = nullptr;
    Lookup lookup = nullptr;   // the system library answers by the handheld's names
    bool failed = false;
};

// Guards only g_libraries. native_resolve copies the Library out under the lock and does its
// export lookups after releasing it.
std::mutex g_lock;
std::unordered_map<std::string, Library> g_libraries;   // by lower-cased declared name

// ASCII-only lower-casing, so "CoreDLL.DLL" and "coredll.dll" share one map entry; other bytes are
// left as they are.
std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return s;
}

// Takes what follows the last backslash or slash, so "\Windows\aygshell.dll" gives "aygshell.dll".
std::string base_name(const std::string& declared) {
    size_t cut = declared.find_last_of("\\/");
    return cut == std::string::npos ? declared : declared.substr(cut + 1);
}

bool ends_with(const std::string& s, const char* tail) {
    size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// The folder keeps its trailing slash so a file name can be appended directly; it is empty when
// the path has no slash.
std::string executable_folder() {
    std::string exe = executable_path();
    size_t cut = exe.rfind('/');
    return cut == std::string::npos ? std::string() : exe.substr(0, cut + 1);
}

// Where a declared name may be found, in order: a name with a folder as
// the path it names; a bare name in the executable's folder, the root
// folder, then the system's search. A name ending in ".dll" is also tried
// as "NAME.so" and "libNAME.so".
std::vector<std::string> candidates(const std::string& declared) {
    std::vector<std::string> names{declared};
    std::string low = lower(declared);
    // The test uses the lower-cased name, but the pieces keep the declared case. "Lib\Foo.DLL"
    // gives stem "Lib\Foo", base "Foo" and folder "Lib\", adding "Lib\Foo.so" and "Lib\libFoo.so".
    if (ends_with(low, ".dll")) {
        std::string stem = declared.substr(0, declared.size() - 4);
        std::string base = base_name(stem);
        std::string folder = stem.substr(0, stem.size() - base.size());
        names.push_back(stem + ".so");
        names.push_back(folder + "lib" + base + ".so");
    }
    std::vector<std::string> out;
    for (const std::string& name : names) {
        if (name.find_first_of("\\/") != std::string::npos) {
            out.push_back(resolve_path(name));
            continue;
        }
        // A bare name is listed once for each folder where that file exists, then alone, so the
        // loader's own search comes last.
        for (const std::string& folder : {executable_folder(), root_folder()})
            if (!folder.empty() && path_exists(folder + name)) out.push_back(folder + name);
        out.push_back(name);
    }
    return out;
}

Library open_library(const std::string& declared, std::string& why) {
    Library lib;
    if (is_system_library(declared)) {
        std::string folder = executable_folder();
        for (const std::string& path : {folder + kSystemLibraryFile, std::string(kSystemLibraryFile)}) {
            lib.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (lib.handle) break;
        }
        if (lib.handle) {
            auto attach = reinterpret_cast<void (*)(const ZalSysServices*)>(dlsym(lib.handle, "zalsys_attach"));
            lib.lookup = reinterpret_cast<Lookup>(dlsym(lib.handle, "zalsys_lookup"));
            // Both exports are required, and the services are attached before any lookup. A file
            // lacking either export is treated as missing.
            if (attach && lib.lookup) {
                attach(zalsys_services());
                return lib;
            }
            lib.handle = nullptr;
        }
        // A system library reports only this fixed reason, whatever dlopen said.
        why = std::string(kSystemLibraryFile) + " is missing or damaged";
        lib.failed = true;
        return lib;
    }
    for (const std::string& path : candidates(declared)) {
        lib.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (lib.handle) return lib;
        // Keeps the dlerror text of the first failed path, the one for the declared name itself,
        // as the reason.
        if (why.empty()) {
            const char* error = dlerror();
            why = error ? error : "";
        }
    }
    lib.failed = true;
    return lib;
}

// The system library answers by the handheld's export names through its own lookup; any other
// library goes through dlsym on its handle.
void* find_export(const Library& lib, const std::string& name) {
    if (lib.lookup) return lib.lookup(name.c_str());
    return dlsym(lib.handle, name.c_str());
}

}  // namespace

// The base name is compared lower-cased with a trailing ".dll" removed, so "\Windows\COREDLL.DLL"
// matches "coredll".
bool is_system_library(const std::string& declared) {
    std::string base = lower(base_name(declared));
    if (ends_with(base, ".dll")) base.resize(base.size() - 4);
    for (const char* name : kSystemLibraries)
        if (base == name) return true;
    return false;
}

NativeLinkResult native_resolve(int registry_index) {
    NativeLinkResult result;
    if (!registry_valid_index(registry_index)) return result;
    RegistryEntry& e = registry_entry(registry_index);
    // An invalid index, or an entry without a library or function name, returns the default
    // result: NoFunction.
    if (!e.library || !e.function) return result;
    const std::string declared = e.library;
    Library lib;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        auto it = g_libraries.find(lower(declared));
        // first_failure is set only by the call that opened the library. Later calls find the
        // stored failure and give NoLibrary with it false and no reason.
        if (it == g_libraries.end()) {
            lib = open_library(declared, result.why);
            g_libraries.emplace(lower(declared), lib);
            result.first_failure = lib.failed;
        } else {
            lib = it->second;
        }
    }
    if (lib.failed) {
        result.link = NativeLink::NoLibrary;
        return result;
    }
    void* address = nullptr;
    if (e.wide_api) {
        std::string wide_name = std::string(e.function) + "W";
        address = find_export(lib, wide_name);
        if (address) {
            // The entry keeps the name that was found.
            char* kept = static_cast<char*>(std::malloc(wide_name.size() + 1));
            if (kept) {
                std::memcpy(kept, wide_name.c_str(), wide_name.size() + 1);
                // The entry's previous name is released with std::free, so it must have come from
                // malloc.
                std::free(e.function);
                e.function = kept;
            }
        }
    }
    // Also reached when a wide entry has no "W" export; the plain name is then tried.
    if (!address) address = find_export(lib, e.function);
    // No export: the result stays NoFunction and the entry's address stays empty, so each later
    // call tries again.
    if (!address) return result;
    (e.results ? e.native_function : e.native_procedure) = address;
    result.link = NativeLink::Linked;
    return result;
}

}  // namespace zal
