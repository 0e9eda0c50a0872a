// The store's own folder: private to the user, or refused.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/registry_store.h"

namespace zal {

namespace {

std::string chosen_folder() {
    if (const char* folder = std::getenv("ZAL_REGISTRY"); folder && *folder) return folder;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        return std::string(runtime) + "/zal-registry";
    return "/tmp/zal-" + std::to_string(geteuid());
}

}  // namespace

std::string registry_folder() {
    std::string folder = chosen_folder();
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
    struct stat st;
    // lstat: a symbolic link planted in a shared folder is not followed.
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
    if (st.st_uid != geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH))) return {};
    return folder;
}

}  // namespace zal
