// Libraries of declared native functions: found by the declared name,
// loaded once and kept for the life of the process. Declarations of the
// handheld's system libraries (coredll.dll and its companions) reach the
// runtime's own system library, libzalsys.so beside the executable.
#pragma once
#include <string>

namespace zal {

enum class NativeLink {
    Linked,      // the entry's address is set
    NoLibrary,   // the library could not be loaded
    NoFunction,  // loaded, but it has no such export
};

struct NativeLinkResult {
    NativeLink link = NativeLink::NoFunction;
    // NoLibrary: true only for the first failure of that library, which is
    // the one to report; the text says why it failed.
    bool first_failure = false;
    std::string why;
};

// Resolves the registry entry's native address: the export with "W"
// appended first for a wide-text declaration (keeping that name when
// found), then the plain name. The address goes to the entry's native
// function when it has a result, else to its native procedure.
NativeLinkResult native_resolve(int registry_index);

// The declared name stands for a handheld system library.
bool is_system_library(const std::string& declared);

}  // namespace zal
