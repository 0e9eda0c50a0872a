// Bodies built on their first call: the record kept per application and
// the machine's two hooks (build one body, drop an application's record).
#include "compiler/deferred_build.h"
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>
#include "vm/app_record.h"
#include "vm/vm_hooks.h"

namespace zal {

namespace {

// One application's pending bodies and everything building them needs. The tokens point into heap
// and file_names, so these three move and die together.
struct DeferredBuild {
    App* app = nullptr;
    std::unique_ptr<CompileHeap> heap;
    TokenList tokens;
    std::unordered_set<std::string> file_names;   // the tokens' file pointers point here
    ProgramTables tables;
    const char* file_name = nullptr;
    BuildOptions options;
    std::vector<const char*> files;
    std::unordered_map<Node*, DeferredBody> bodies;
};

// Threads may call a procedure first at the same time: one builds it.
std::mutex g_build_lock;
// Every live record, searched by owner_of and changed only while g_build_lock is held.
std::vector<DeferredBuild*> g_builds;

// Called with g_build_lock held. The record leaves g_builds before it is deleted, so owner_of
// never returns a freed record.
void drop(App* app) {
    auto* d = static_cast<DeferredBuild*>(app->deferred_build);
    if (!d) return;
    std::erase(g_builds, d);
    delete d;
    app->deferred_build = nullptr;
}

// Linear search for the record that still lists start as a pending body.
DeferredBuild* owner_of(Node* start) {
    for (DeferredBuild* d : g_builds)
        if (d->bodies.count(start)) return d;
    return nullptr;
}

void build_deferred_body(Node* start) {
    std::lock_guard<std::mutex> guard(g_build_lock);
    // The flag is read again under the lock, so once it is zero a later caller returns without
    // building.
    if (!start->deferred_body) return;
    DeferredBuild* d = owner_of(start);
    if (!d) {   // its program is gone: the body stays empty
        // A release store clears the flag when no record owns start, so the body stays empty.
        __atomic_store_n(&start->deferred_body, 0, __ATOMIC_RELEASE);
        return;
    }
    auto found = d->bodies.find(start);
    // The body is copied and its entry erased before the build, so owner_of no longer finds start
    // in this record.
    DeferredBody body = found->second;
    d->bodies.erase(found);
    // Errors of this build go to a local Diagnostics, and only the first line of its text is
    // reported.
    Diagnostics diag;
    BuildOptions options = d->options;
    options.diag = &diag;
    build_procedure_body(d->file_name, d->app, d->tables, options, body, d->files);
    if (diag.errors > 0) {
        std::string first = diag.error_text.substr(0, diag.error_text.find('\n'));
        report_runtime_error(false, "The compiled program is damaged: %s", first.c_str());
    }
    // After the last pending body, the tokens, heap and tables go with the record.
    if (d->bodies.empty()) drop(d->app);
}

void release_deferred_build(App* app) {
    std::lock_guard<std::mutex> guard(g_build_lock);
    drop(app);
}

}  // namespace

void keep_deferred_bodies(App* app, CompileLoad& load, ProgramTables& tables, const char* file_name,
                          const BuildOptions& options, BuildResult& built) {
    // With nothing deferred, no record is made and the load keeps its heap and tokens.
    if (built.deferred.empty()) return;
    auto d = std::make_unique<DeferredBuild>();
    d->app = app;
    d->heap = std::move(load.heap);
    // The load gets a fresh heap, tokens and file names, so it can continue without touching what
    // the bodies use.
    load.heap = std::make_unique<CompileHeap>();
    d->tokens = load.tokens;
    load.tokens = TokenList{};
    d->file_names = std::move(load.file_names);
    load.file_names.clear();
    d->tables = std::move(tables);
    d->file_name = file_name;
    d->options = options;
    // build_deferred_body sets its own diag for each build.
    d->options.progress = nullptr;
    d->options.diag = nullptr;
    d->files = std::move(built.files);
    for (const DeferredBody& body : built.deferred) d->bodies.emplace(body.start, body);
    built.deferred.clear();
    // The hooks are set on every call that keeps bodies.
    g_vm_hooks.build_deferred_body = build_deferred_body;
    g_vm_hooks.release_deferred_build = release_deferred_build;
    std::lock_guard<std::mutex> guard(g_build_lock);
    // An earlier record of the same application is dropped first, so each application has at most
    // one.
    drop(app);
    g_builds.push_back(d.get());
    app->deferred_build = d.release();
}

}  // namespace zal
