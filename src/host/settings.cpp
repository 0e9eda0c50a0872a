/*
 * Works out the root folder once, using "/" when root_folder gives an empty text, and builds root
 * file names by plain concatenation.
 */
#include "host/settings.h"

#include <cstdio>

#include "platform/paths.h"

namespace zal {

const std::string& root_folder_text() {
    static const std::string root = [] {
        std::string r = root_folder();
        return r.empty() ? std::string("/") : r;
    }();
    return root;
}

std::string root_file(const char* name) { return root_folder_text() + name; }

}  // namespace zal
