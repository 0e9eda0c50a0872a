/*
 * Keeps, for each program image, the main path and the paths of its numbered source references, so
 * a runtime error can name the file of the failing node. write_runtime_error_line joins that path
 * with the current node's line, column and procedure name. The map is read and written only under
 * g_lock.
 */
#include "vm/runtime_error_line.h"

#include <mutex>
#include <unordered_map>

#include "platform/error_line.h"
#include "vm/machine.h"

namespace zal {

namespace {

struct SourcePaths {
    std::string main;
    std::vector<std::string> files;
};

// Keyed by image address: each load replaces what an earlier image at the
// same address left behind before any of its nodes runs.
std::mutex g_lock;
std::unordered_map<const App*, SourcePaths> g_paths;

}  // namespace

void remember_source_paths(const App* app, const std::string& main_path, const std::vector<const char*>& files) {
    if (!app) return;
    SourcePaths paths{main_path, {}};
    // Null entries are stored as empty strings, so reference k still maps to files[k-1].
    for (const char* f : files) paths.files.emplace_back(f ? f : "");
    std::lock_guard<std::mutex> hold(g_lock);
    g_paths[app] = std::move(paths);
}

std::string node_source_path(const App* app, const Node* node) {
    if (!app) return {};
    {
        std::lock_guard<std::mutex> hold(g_lock);
        auto it = g_paths.find(app);
        if (it != g_paths.end()) {
            uint32_t ref = node ? node->source_file : 0;
            // Reference 0, or one past the list, falls back to the main path.
            if (ref == 0 || ref > it->second.files.size()) return it->second.main;
            return it->second.files[ref - 1];
        }
    }
    // An image never registered gets its path and name joined.
    return std::string(app->path ? app->path : "") + (app->name ? app->name : "");
}

void write_runtime_error_line(const char* message) {
    const Node* n = vm.node;
    std::string text = message ? message : "";
    if (vm.proc_name && *vm.proc_name) text += std::string(" (in ") + vm.proc_name + ")";
    write_error_line(node_source_path(vm.app, n), n ? static_cast<long>(n->line) : 0,
                     n ? static_cast<long>(n->column) : 0, "error", text);
}

}  // namespace zal
