#include "debug/profiler.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <unordered_map>
#include "lib/group_separators.h"
#include "platform/clock.h"
#include "registry/registry.h"
#include "vm/machine.h"

namespace zal {

namespace {

std::vector<ProfileRecord> g_records;                    // oldest first
std::unordered_map<uint64_t, size_t> g_record_index;     // (hash, line) -> position

// Procedure paths as a tree: each node is one procedure called from its parent.
struct PathNode {
    size_t parent;
    std::string name;
    uint64_t total = 0;
};
std::vector<PathNode> g_paths;                           // 0 is the root
std::unordered_map<std::string, size_t> g_path_index;    // parent + '\n' + name
// The procedures seen running at each call depth, and their path nodes.
std::vector<const char*> g_depth_names;
std::vector<size_t> g_depth_paths;

uint64_t key_of(uint32_t hash, uint32_t line) { return (uint64_t(hash) << 32) | line; }

// Bumped by clear_profile: a record position a marker node keeps is good
// only in the generation it was found in.
uint32_t g_generation = 1;

// Counter ticks: the processor's time-stamp counter where there is one, as
// reading the system clock costs several times more on virtual machines.
inline uint64_t counter_now() {
#if defined(__x86_64__) || defined(__i386__)
    return __builtin_ia32_rdtsc();
#else
    return static_cast<uint64_t>(perf_counter());
#endif
}

size_t child_path(size_t parent, const char* name) {
    std::string shown = name ? name : "?";
    size_t paren = shown.find('(');
    if (paren != std::string::npos) shown.resize(paren);
    std::string key = std::to_string(parent) + '\n' + shown;
    auto it = g_path_index.find(key);
    if (it != g_path_index.end()) return it->second;
    if (g_paths.empty()) g_paths.push_back({0, "", 0});
    g_paths.push_back({parent, shown, 0});
    g_path_index.emplace(std::move(key), g_paths.size() - 1);
    return g_paths.size() - 1;
}

// The path node of the procedure running at depth (1 = the entry
// procedure). A caller that passed no profile point since it was entered
// still shows the procedure last seen at its depth; "?" when none was.
size_t current_path(uint32_t depth, const char* proc) {
    if (depth == 0) depth = 1;
    if (g_paths.empty()) g_paths.push_back({0, "", 0});
    if (g_depth_names.size() >= depth && g_depth_names[depth - 1] == proc) {
        if (g_depth_names.size() > depth) {
            g_depth_names.resize(depth);
            g_depth_paths.resize(depth);
        }
        return g_depth_paths[depth - 1];
    }
    size_t keep = std::min<size_t>(g_depth_names.size(), depth - 1);
    g_depth_names.resize(depth, nullptr);
    g_depth_paths.resize(depth, 0);
    g_depth_names[depth - 1] = proc;
    for (size_t d = keep; d < depth; ++d)
        g_depth_paths[d] = child_path(d == 0 ? 0 : g_depth_paths[d - 1], g_depth_names[d]);
    return g_depth_paths[depth - 1];
}

std::string grouped(uint64_t n) { return with_group_separators(std::to_string(n)); }

}  // namespace

void profile_point(App* app, const char* name, uint32_t line, intptr_t* cache) {
    uint64_t now = counter_now();
    if (!name) name = "";
    size_t index;
    uint64_t cached = cache ? static_cast<uint64_t>(*cache) : 0;
    if (cached >> 32 == g_generation) {
        index = static_cast<uint32_t>(cached);
    } else {
        uint32_t hash = name_hash_upper(name);
        auto [it, added] = g_record_index.try_emplace(key_of(hash, line), g_records.size());
        if (added) g_records.push_back({name, "", hash, 0, line, 0});
        index = it->second;
        if (cache) *cache = static_cast<intptr_t>((uint64_t(g_generation) << 32) | index);
    }
    // The first point of an application is charged from the start of its run.
    uint64_t mark = app && app->profile_mark ? app->profile_mark : now;
    uint64_t elapsed = now - mark;
    ProfileRecord& r = g_records[index];
    r.count++;
    r.total += elapsed;
    g_paths[current_path(app ? app->call_depth : 1, vm.proc_name)].total += elapsed;
    if (app) app->profile_mark = now;
}

std::vector<ProfileRecord> profile_records() { return g_records; }

// A procedure whose caller passed no profile point before the call hangs
// under "?"; when the caller's level shows only one procedure by name,
// that is the caller (typically the entry procedure's first statement).
std::vector<std::string> folded_stacks() {
    std::vector<std::string> shown(g_paths.size());
    std::vector<std::string> only_named(g_paths.size());
    std::vector<int> named(g_paths.size(), 0);
    for (size_t i = 1; i < g_paths.size(); ++i)
        if (g_paths[i].name != "?" && named[g_paths[i].parent]++ == 0) only_named[g_paths[i].parent] = g_paths[i].name;
    for (size_t i = 1; i < g_paths.size(); ++i) {
        const PathNode& n = g_paths[i];
        std::string name = n.name == "?" && named[n.parent] == 1 ? only_named[n.parent] : n.name;
        shown[i] = n.parent == 0 ? name : shown[n.parent] + ";" + name;   // parents come first
    }
    std::map<std::string, uint64_t> totals;
    for (size_t i = 1; i < g_paths.size(); ++i)
        if (g_paths[i].total) totals[shown[i]] += g_paths[i].total;
    std::vector<std::string> lines;
    for (const auto& [path, total] : totals) lines.push_back(path + " " + std::to_string(total));
    return lines;
}

void clear_profile() {
    g_records.clear();
    g_record_index.clear();
    ++g_generation;
    g_paths.clear();
    g_path_index.clear();
    g_depth_names.clear();
    g_depth_paths.clear();
}

std::string profile_report(const std::string& date_line) {
    std::string out = date_line + "\n";
    uint64_t grand = 0, counts = 0, averages = 0;
    for (const ProfileRecord& r : g_records) grand += r.total;
    double percents = 0;
    char buf[64];
    for (const ProfileRecord& r : g_records) {
        uint64_t average = r.count ? r.total / r.count : 0;
        double percent = grand ? double(r.total) * 100.0 / double(grand) : 0.0;
        counts += r.count;
        averages += average;
        percents += percent;
        std::snprintf(buf, sizeof buf, "%3.2f%%", percent);
        out += r.name + "\t" + r.procedure + "\t" + std::to_string(r.line) + "\t" + grouped(r.count) + "\t" +
               grouped(r.total) + "\t" + grouped(average) + "\t" + buf + "\n";
    }
    std::snprintf(buf, sizeof buf, "%3.2f%%", percents);
    out += "totals\t\t" + grouped(g_records.size()) + "\t" + grouped(counts) + "\t" + grouped(grand) + "\t" +
           grouped(averages) + "\t" + buf + "\n";
    return out;
}

}  // namespace zal
