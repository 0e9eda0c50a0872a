#include "debug/source_position.h"

#include <mutex>
#include "platform/text.h"
#include "vm/machine.h"
#include "vm/runtime_error_line.h"

namespace zal {

namespace {

struct CachedName {
    const App* app = nullptr;
    uint32_t source_file = 0;
    std::string text;
};

// The line hook asks once per statement; the answer changes only when
// another file or image runs.
thread_local CachedName t_last;

std::string base_name(const std::string& path) {
    size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

const std::string& node_file_text(const App* app, const Node* node) {
    uint32_t ref = node ? node->source_file : 0;
    if (t_last.app == app && t_last.source_file == ref && !t_last.text.empty()) return t_last.text;
    std::string name = base_name(node_source_path(app, node));
    t_last.app = app;
    t_last.source_file = ref;
    t_last.text = name.empty() ? std::string("<null>") : lower_ascii(name);
    return t_last.text;
}

}  // namespace zal
